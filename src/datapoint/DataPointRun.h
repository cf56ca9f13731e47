#pragma once
// The run a data point belongs to, as the data point and the work on its pictures see it: the
// run's other data points, its directory, its modified flag and its text windows. The run document
// implements it, so the data point floor does not need the run floor above it.

#include "framework/String.h"
#include "framework/Time.h"

class CDataPointDoc;

class CDataPointRun {
public:
    virtual int GetDataPointCount() const = 0;
    // Data point n (1 .. count), read from its file when it is not in memory; false when it cannot be had.
    virtual bool GetDataPoint(int n, CDataPointDoc*& dp) = 0;
    // The run directory; made when create is set and it is missing (empty when there is none).
    virtual CString GetRunDirectory(bool create) = 0;
    // When the run started: with the run's address, it tells a run from a later one at that address.
    virtual CTime GetRunStart() const = 0;
    virtual void SetModifiedFlag(bool modified = true) = 0;
    // The run's text windows of the data points' messages and comments, brought up to date.
    virtual void ShowMessages() = 0;
    virtual void ShowComments() = 0;
    // A data point of the run is being destroyed: the run forgets it.
    virtual void OnDataPointDestroyed(CDataPointDoc* dp) = 0;

protected:
    ~CDataPointRun() = default;
};
