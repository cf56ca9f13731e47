/*
 * Runs a caller's archive callback over a whole file. Loading reads the file into memory, runs
 * read, and accepts the record only if no bytes remain. Storing runs write into memory and writes
 * the file only afterwards. The overloads that take a class name and an operation add the system's
 * error reports on top of the plain versions.
 */
#include "framework/ArchiveFile.h"

#include "framework/Host.h"
#include "platform/FileSystem.h"

RecordFileStatus LoadRecordFile(const CString& path, const std::function<void(CArchive&)>& read, CString& reason)
{
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(path, bytes, &reason)) return RecordFileStatus::CannotOpen;
    try {
        CArchive ar(std::move(bytes));
        ar.m_strFileName = path;
        read(ar);
        // A record is recognised only when it reads exactly to its end: a longer file has another layout.
        if (ar.BytesLeft() != 0) {
            reason = Format("%zu bytes after the end of the record", ar.BytesLeft());
            return RecordFileStatus::BadRecord;
        }
    } catch (const CArchiveException& e) {
        reason = e.what();
        return RecordFileStatus::BadRecord;
    }
    return RecordFileStatus::Loaded;
}

bool StoreRecordFile(const CString& path, const std::function<void(CArchive&)>& write, CString& reason)
{
    try {
        CArchive ar;
        ar.m_strFileName = path;
        // The whole record is built in memory first, so an archive error in write leaves the file
        // on disk untouched.
        write(ar);
        return WriteFileAtomically(path, ar.GetBuffer(), &reason);
    } catch (const CArchiveException& e) {
        reason = e.what();
        return false;
    }
}

RecordFileStatus LoadRecordFile(const char* className, const char* operation, const CString& path,
                                const std::function<void(CArchive&)>& read, bool reportMissing)
{
    CString reason;
    const RecordFileStatus status = LoadRecordFile(path, read, reason);
    if (status == RecordFileStatus::BadRecord || (status == RecordFileStatus::CannotOpen && reportMissing))
        AfxReportFileError(className, operation, path, reason);
    return status;
}

bool StoreRecordFile(const char* className, const char* operation, const CString& path,
                     const std::function<void(CArchive&)>& write)
{
    CString reason;
    if (StoreRecordFile(path, write, reason)) return true;
    TRACE("Unable to open file\n");
    AfxReportFileError(className, operation, path, reason);
    return false;
}
