#pragma once
// Record files: a whole file read into a loading archive, or a storing archive written to disk
// atomically (temporary file in the same directory, renamed over the old one, so a failed write
// never destroys the previous good file). The archive's m_strFileName names the file.

#include "framework/Archive.h"

#include <functional>

enum class RecordFileStatus {
    Loaded,
    CannotOpen,  // missing or unreadable: nothing was read
    BadRecord,   // the archive refused the contents (short, malformed, unknown class, ...)
};

// Reads path and runs read over it; a file with bytes after the record is refused. reason tells why
// it failed (without the path).
RecordFileStatus LoadRecordFile(const CString& path, const std::function<void(CArchive&)>& read, CString& reason);
// Runs write into memory and writes the bytes to path; false with the reason.
bool StoreRecordFile(const CString& path, const std::function<void(CArchive&)>& write, CString& reason);

// The same with the system's reports: a failed load shows "<className>::<operation>: <file>:
// <reason>"; a failed store also writes "Unable to open file" to the diagnostic output first.
// A file that cannot be opened for loading is reported only when reportMissing is set.
RecordFileStatus LoadRecordFile(const char* className, const char* operation, const CString& path,
                                const std::function<void(CArchive&)>& read, bool reportMissing = true);
bool StoreRecordFile(const char* className, const char* operation, const CString& path,
                     const std::function<void(CArchive&)>& write);
