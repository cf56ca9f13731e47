// A data point file (.ndp) as a run loads it. A refused file is reported exactly once and leaves
// the record at its defaults; an accepted one was read to its end (with one more byte it is
// refused) and saves, reloads and saves again to the same bytes.

#include "FuzzSupport.h"

#include "datapoint/DataPointDoc.h"
#include "framework/Archive.h"
#include "framework/ScriptedHost.h"

namespace {

std::vector<BYTE> Stored(CDataPointDoc& dp)
{
    CArchive ar;
    dp.Serialize(ar);
    return ar.GetBuffer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FixedTime time;
    const std::string& directory = fuzz::Directory();
    fuzz::WriteFile(directory + "Data0001.ndp", data, size);
    CScriptedHost host;
    CDataPointDoc dp;
    if (!dp.Load(directory, 1)) {
        FUZZ_CHECK(host.Messages().size() == 1);
        CDataPointDoc fresh;
        fresh.m_Directory = directory;
        fresh.m_Number = 1;
        FUZZ_CHECK(Stored(dp) == Stored(fresh));
        return 0;
    }
    FUZZ_CHECK(host.Messages().empty());
    fuzz::WriteFileWithOneMoreByte(directory + "Data0002.ndp", data, size);
    FUZZ_CHECK(!CDataPointDoc().Load(directory, 2));
    FUZZ_CHECK(host.Messages().size() == 1);
    const std::vector<BYTE> first = Stored(dp);
    CArchive in(first);
    CDataPointDoc again;
    again.Serialize(in);
    FUZZ_CHECK(Stored(again) == first);
    return 0;
}
