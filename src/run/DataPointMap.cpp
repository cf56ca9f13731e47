#include "run/DataPointMap.h"

#include "datapoint/DataPointDoc.h"
#include "datapoint/SystemServices.h"
#include "framework/Archive.h"
#include "platform/FileSystem.h"
#include "run/RunDoc.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// The numbers of the data point files in a run directory, listed once. A directory that cannot be
// listed may hold any of them.
class DataPointFiles {
public:
    explicit DataPointFiles(const CString& directory)
    {
        std::vector<DirectoryEntry> entries;
        m_Listed = !directory.empty() && ListDirectory(UsableDirectory(directory), "Data*.ndp", entries);
        for (const DirectoryEntry& entry : entries) {
            // Only a name exactly as the data point names its file counts.
            const long number = std::strtol(entry.name.c_str() + 4, nullptr, 10);
            if (number >= 1 && number <= 0xFFFF && entry.name == CDataPointDoc::DataFileNameOf(static_cast<int>(number)))
                m_Numbers.insert(static_cast<int>(number));
        }
    }

    bool MayHold(int number) const { return !m_Listed || m_Numbers.count(number) > 0; }
    int Highest() const { return m_Numbers.empty() ? 0 : *m_Numbers.rbegin(); }

private:
    bool m_Listed = false;
    std::set<int> m_Numbers;
};

}  // namespace

CDataPointMap::~CDataPointMap()
{
    RemoveAll();
}

bool CDataPointMap::GetDataPoint(int n, CDataPointDoc*& dp)
{
    dp = Lookup(n);
    if (dp) return true;
    if (n < 1 || n > 0xFFFF) return false;
    const CString directory = m_pRunDoc->GetRunDirectory(false);
    if (directory.empty()) return false;
    auto loaded = std::make_unique<CDataPointDoc>();
    if (!loaded->Load(directory, n)) return false;
    dp = Insert(n, std::move(loaded));
    return true;
}

CDataPointDoc* CDataPointMap::Lookup(int n) const
{
    if (n < 0 || n > 0xFFFF) return nullptr;
    auto it = m_Map.find(static_cast<WORD>(n));
    return it == m_Map.end() ? nullptr : it->second.get();
}

CDataPointDoc* CDataPointMap::Insert(int n, std::unique_ptr<CDataPointDoc> dp)
{
    CDataPointDoc* stored = Store(n, std::move(dp));
    EnforceCacheLimit();
    return stored;
}

CDataPointDoc* CDataPointMap::Store(int n, std::unique_ptr<CDataPointDoc> dp)
{
    // The run owns it: its windows come and go, the data point stays.
    dp->m_bAutoDelete = false;
    dp->m_pRunDoc = m_pRunDoc;
    std::unique_ptr<CDataPointDoc>& slot = m_Map[static_cast<WORD>(n)];
    std::unique_ptr<CDataPointDoc> previous = std::exchange(slot, std::move(dp));
    if (previous) Destroy(std::move(previous));
    return slot.get();
}

void CDataPointMap::EnforceCacheLimit()
{
    const CSystemServices* services = GetSystemServices();
    const size_t limit = services && services->m_ImageCacheSize > 1 ? static_cast<size_t>(services->m_ImageCacheSize) : 1;
    size_t cached = 0;
    for (const auto& entry : m_Map)
        if (entry.second->HasCellImage()) ++cached;
    for (; cached > limit; --cached) {
        CDataPointDoc* oldest = nullptr;
        for (const auto& entry : m_Map) {
            CDataPointDoc* dp = entry.second.get();
            // Access times are whole seconds: of equal ones, the last in number order goes.
            if (dp->HasCellImage() && (!oldest || dp->m_LastAccess <= oldest->m_LastAccess)) oldest = dp;
        }
        oldest->ReleaseImages();
    }
}

void CDataPointMap::SerializeDataPoints(CArchive& ar, WORD count)
{
    if (ar.IsStoring()) {
        ar << count;
        // A data point missing from the map is loaded from its file, if the run directory holds
        // it: one listing instead of an attempt to open a file for every number, which a damaged
        // or sparse run claiming up to 65535 data points would cost on every save.
        std::optional<DataPointFiles> files;
        for (int n = 1; n <= count; ++n) {
            CDataPointDoc* dp = Lookup(n);
            if (!dp) {
                if (!files) files.emplace(m_pRunDoc->GetRunDirectory(false));
                if (files->MayHold(n)) GetDataPoint(n, dp);
            }
            ar.WriteYesNo(dp != nullptr);
            if (dp) dp->Serialize(ar);
        }
        return;
    }
    WORD stored = 0;
    ar >> stored;
    if (stored > count)
        throw CArchiveException(CArchiveException::badCount,
                                Format("%u data points stored for a run of %u", stored, count));
    // Data points read from a record hold no pictures: the cache limit is applied once at the end.
    for (int n = 1; n <= stored; ++n) {
        if (!ar.ReadYesNo()) continue;
        auto dp = std::make_unique<CDataPointDoc>();
        dp->Serialize(ar);
        Store(n, std::move(dp));
    }
    EnforceCacheLimit();
}

int CDataPointMap::HighestStoredNumber(const CString& directory)
{
    return DataPointFiles(directory).Highest();
}

void CDataPointMap::Remove(const CDataPointDoc* dp)
{
    for (auto it = m_Map.begin(); it != m_Map.end();) {
        if (it->second.get() != dp) {
            ++it;
            continue;
        }
        static_cast<void>(it->second.release());  // already being destroyed: only forgotten here
        it = m_Map.erase(it);
    }
}

void CDataPointMap::RemoveAll()
{
    while (!m_Map.empty()) {
        std::unique_ptr<CDataPointDoc> dp = std::move(m_Map.begin()->second);
        m_Map.erase(m_Map.begin());
        Destroy(std::move(dp));
    }
}

void CDataPointMap::Destroy(std::unique_ptr<CDataPointDoc> dp)
{
    dp->m_pRunDoc = nullptr;
    // Its windows close first; the document itself goes with dp, here and nowhere else.
    dp->m_bAutoDelete = false;
    dp->OnCloseDocument();
}
