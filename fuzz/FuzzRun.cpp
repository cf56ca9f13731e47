// A run file (.run) as the program opens it, then its text exports and its save. A refused file is
// reported exactly once. An accepted one was read to its end (with one more byte it is refused);
// its laser path table has a line for every data point it holds with seven columns for every focus
// its paths number, its comment text a title for every annotated data point in order, and its
// measurement table a row for every data point with seven fields for every focus slot; it saves,
// reloads and saves again to the same bytes (for runs claiming up to kMaxSavedCount data points).

#include "FuzzSupport.h"

#include "framework/Archive.h"
#include "framework/ArchiveFile.h"
#include "beam/BeamPath.h"
#include "datapoint/DataPointDoc.h"
#include "framework/ScriptedHost.h"
#include "run/RunCsvExport.h"
#include "run/RunDoc.h"

#include <algorithm>
#include <vector>

namespace {

// A save writes a byte for every number up to the count the run claims (and looks up each one): a
// larger count runs the same code as a small one, only for longer (a run claiming 65535 data points
// costs milliseconds per save under the sanitizers), so it is opened and exported but not saved.
constexpr int kMaxSavedCount = 1024;

std::vector<BYTE> Stored(CRunDoc& run)
{
    CArchive ar;
    run.Serialize(ar);
    return ar.GetBuffer();
}

// Whitespace-separated fields of each CR LF line.
std::vector<size_t> FieldsPerLine(const CString& text)
{
    std::vector<size_t> fields;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != CString::npos; start = end + 2) {
        size_t count = 0;
        bool inField = false;
        for (size_t i = start; i < end; ++i) {
            const bool blank = text[i] == ' ';
            if (!blank && !inField) ++count;
            inField = !blank;
        }
        fields.push_back(count);
    }
    FUZZ_CHECK(start == text.size());  // every line ends in CR LF
    return fields;
}

// Fields of each record of an RFC 4180 table (quoted fields may hold commas and line breaks).
std::vector<size_t> CsvFieldsPerRecord(const CString& table)
{
    std::vector<size_t> records;
    size_t fields = 1;
    bool quoted = false;
    for (size_t i = 0; i < table.size(); ++i) {
        const char c = table[i];
        if (c == '"') quoted = !quoted;
        else if (!quoted && c == ',') ++fields;
        else if (!quoted && c == '\r') {
            FUZZ_CHECK(i + 1 < table.size() && table[i + 1] == '\n');
            records.push_back(fields);
            fields = 1;
            ++i;
        }
    }
    FUZZ_CHECK(!quoted);
    return records;
}

void CheckTextExports(CRunDoc& run)
{
    std::vector<const CDataPointDoc*> held;
    int foci = 0;
    for (int n = 1; n <= run.GetDataPointCount(); ++n)
        if (const CDataPointDoc* dp = run.m_DataPoints.Lookup(n)) {
            held.push_back(dp);
            if (dp->m_pLaserPath) foci = std::max<int>(foci, dp->m_pLaserPath->GetLastNumber());
        }

    CString refusal;
    if (run.PathTableFits("ExportPath", refusal)) {
        const std::vector<size_t> lines = FieldsPerLine(run.BuildPathTable());
        FUZZ_CHECK(lines.size() == held.size() + 1);
        for (size_t fields : lines) FUZZ_CHECK(fields == 3 + 7 * size_t(foci));
    }

    const CString comments = run.BuildCommentText(true, true);
    size_t at = 0;
    for (const CDataPointDoc* dp : held) {
        if (dp->m_Comment.empty() && dp->m_Messages.empty()) continue;
        at = comments.find(dp->GetTitleText() + "\r\n", at);
        FUZZ_CHECK(at != CString::npos);
        ++at;
    }

    if (run.GetDataPointCount() > kMaxSavedCount) return;  // the table loads every number it lacks
    size_t slots = 0;
    for (const CDataPointDoc* dp : held)
        if (dp->m_pLaserPath) slots = std::max(slots, dp->m_pLaserPath->GetCount());
    const std::vector<size_t> records = CsvFieldsPerRecord(BuildMeasurementTable(run));
    FUZZ_CHECK(records.size() == held.size() + 1);
    for (size_t fields : records) FUZZ_CHECK(fields == 9 + 7 * slots);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FixedTime time;
    const std::string path = fuzz::Directory() + "R1.run";
    fuzz::WriteFile(path, data, size);
    CScriptedHost host;
    CRunDoc run;
    const RecordFileStatus status =
        LoadRecordFile("CRunDoc", "OnOpenDocument", path, [&run](CArchive& ar) { run.Serialize(ar); });
    if (status != RecordFileStatus::Loaded) {
        FUZZ_CHECK(host.Messages().size() == 1);
        return 0;
    }
    FUZZ_CHECK(host.Messages().empty());
    FUZZ_CHECK(!run.IsActive());
    {
        const std::string longer = fuzz::Directory() + "longer.run";
        fuzz::WriteFileWithOneMoreByte(longer, data, size);
        CRunDoc other;
        CString reason;
        FUZZ_CHECK(LoadRecordFile(longer, [&other](CArchive& ar) { other.Serialize(ar); }, reason) ==
                   RecordFileStatus::BadRecord);
    }
    run.ExportPath();
    run.ExportComment();
    CheckTextExports(run);
    if (run.GetDataPointCount() > kMaxSavedCount) return 0;

    const std::vector<BYTE> first = Stored(run);
    CArchive in(first);
    CRunDoc again;
    again.Serialize(in);
    FUZZ_CHECK(Stored(again) == first);
    return 0;
}
