#pragma once
// The data points of a run by number. It owns them, loads a data point from its file when it is
// asked for one it does not hold, and keeps the pictures of only the most recently used ones.

#include "datapoint/DataPointDoc.h"
#include "framework/String.h"
#include "framework/Types.h"

#include <cstddef>
#include <map>
#include <memory>

class CArchive;
class CRunDoc;

class CDataPointMap {
public:
    explicit CDataPointMap(CRunDoc* run) : m_pRunDoc(run) {}
    // Destroys every data point.
    ~CDataPointMap();
    CDataPointMap(const CDataPointMap&) = delete;
    CDataPointMap& operator=(const CDataPointMap&) = delete;

    // Data point n, loaded from the run directory when it is not in the map; false (dp null) when
    // it cannot be had.
    bool GetDataPoint(int n, CDataPointDoc*& dp);
    // Data point n if it is in the map (never loaded).
    CDataPointDoc* Lookup(int n) const;
    // Stores dp under n (one held there before is destroyed), then applies the picture cache
    // limit. Returns the data point, which stays the map's.
    CDataPointDoc* Insert(int n, std::unique_ptr<CDataPointDoc> dp);
    // The same without the cache limit: for a data point whose pictures are not written yet.
    CDataPointDoc* Store(int n, std::unique_ptr<CDataPointDoc> dp);
    // Releases the pictures of the data points used longest ago until no more than the image cache
    // size hold their cell picture (on equal times the lower number goes first).
    void EnforceCacheLimit();
    // The data point table of the run record: the count n, then for 1..n "Y" and the data point's
    // record, or "N" for one that cannot be had.
    void SerializeDataPoints(CArchive& ar, WORD count);

    // The highest number of a data point record in directory ("Data%04i.ndp"); 0 when there is none.
    static int HighestStoredNumber(const CString& directory);

    // Forgets dp without destroying it: it is being destroyed (a data point is destroyed by the map
    // alone; this keeps the map right should anything else end one).
    void Remove(const CDataPointDoc* dp);
    // Closes the windows of every data point and destroys each once.
    void RemoveAll();

    size_t GetCount() const { return m_Map.size(); }
    const std::map<WORD, std::unique_ptr<CDataPointDoc>>& Items() const { return m_Map; }

private:
    // Closes the windows of dp, which then goes.
    static void Destroy(std::unique_ptr<CDataPointDoc> dp);

    CRunDoc* m_pRunDoc;  // not owned
    std::map<WORD, std::unique_ptr<CDataPointDoc>> m_Map;
};
