// A run file (.run) as the program opens it, then its text exports and its save. A refused file is
// reported exactly once; an accepted one exports without crashing and saves, reloads and saves
// again to the same bytes (for runs claiming up to kMaxSavedCount data points).

#include "FuzzSupport.h"

#include "framework/Archive.h"
#include "framework/ArchiveFile.h"
#include "framework/ScriptedHost.h"
#include "run/RunDoc.h"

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
    run.ExportPath();
    run.ExportComment();
    if (run.GetDataPointCount() > kMaxSavedCount) return 0;

    const std::vector<BYTE> first = Stored(run);
    CArchive in(first);
    CRunDoc again;
    again.Serialize(in);
    FUZZ_CHECK(Stored(again) == first);
    return 0;
}
