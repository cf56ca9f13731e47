#pragma once
// What the acquisition asks of the program that runs it: the system's services (the beam control,
// the test run switch) and a taker for every data point the cycle finishes. The application object
// implements it and gives itself to the acquisition it makes.

#include "datapoint/SystemServices.h"
#include "framework/Types.h"

#include <memory>

class CDataPointDoc;

class CAcquisitionHost : public CSystemServices {
public:
    // Takes over a new data point of the acquisition cycle (the guiding step, the active run).
    // elapsed: whole seconds between the starts of the last two cycles.
    virtual void OnNewDataPoint(std::unique_ptr<CDataPointDoc> dataPoint, LONG elapsed) = 0;

protected:
    ~CAcquisitionHost() = default;
};
