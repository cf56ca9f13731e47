#pragma once
// A laser path: the ordered laser foci the beam serves in one picture, with the scale and origin
// that map their positions to the board, and whether the beam was on when it was realised.

#include "beam/BeamStop.h"
#include "beam/DataPointObjectList.h"

class CBeamPath : public CDataPointObjectList {
    DECLARE_SERIAL(CBeamPath)
public:
    CBeamPath() = default;
    // Deep copy: every focus, in list order.
    CBeamPath(const CBeamPath& other);

    // The list of foci, the last number, origin, half size, scale and the beam-on marker.
    void Serialize(CArchive& ar) override;

    CTypedRange<CBeamStop, iterator> Stops() { return {begin(), end()}; }
    CTypedRange<const CBeamStop, const_iterator> Stops() const { return {begin(), end()}; }

    // Numbers the focus with the next number and appends it; the path owns it from now on.
    void AddStop(CBeamStop* stop);
    int16_t GetLastNumber() const { return m_LastNumber; }
    // The last focus in list order with that number, or null.
    CBeamStop* FindByNumber(int16_t number) const;
    // The swept area of every focus, in list order.
    void UpdateOutlines(const CBeamGuiding& guiding);

    LONG m_Scale = 1;         // applied to focus positions when voltages are computed
    CPoint m_Origin;          // added after scaling
    CPoint m_HalfSize;        // half the picture size, nm
    int16_t m_LastNumber = 0; // number of the most recently added focus
    bool m_BeamOn = false;    // a realised path: the beam was on

protected:
    const CRuntimeClass* ElementClass() const override { return RUNTIME_CLASS(CBeamStop); }
};
