/*
 * Keeps a laser path as a list of CBeamStop foci and numbers each focus as it is added. AddStop
 * raises m_LastNumber and stamps it on the new focus. Loading rejects any stored focus whose
 * number exceeds the stored last number, so the counter stays at or above every loaded focus's
 * number. Copying clones each focus, and UpdateOutlines passes the guiding settings to every focus
 * in list order.
 */
#include "beam/BeamPath.h"

#include "beam/BeamStop.h"
#include "framework/Archive.h"

IMPLEMENT_SERIAL(CBeamPath, CDataPointObjectList, 1)

CBeamPath::CBeamPath(const CBeamPath& other)
    : m_Scale(other.m_Scale),
      m_Origin(other.m_Origin),
      m_HalfSize(other.m_HalfSize),
      m_LastNumber(other.m_LastNumber),
      m_BeamOn(other.m_BeamOn)
{
    // Each focus is copied through its own copy constructor, so the new path owns separate objects
    // with the same focus numbers.
    for (const CBeamStop* stop : other.Stops()) AddTail(new CBeamStop(*stop));
}

void CBeamPath::Serialize(CArchive& ar)
{
    // The base list is handled first, so on loading the foci already exist when the number check
    // below runs.
    CDataPointObjectList::Serialize(ar);
    if (ar.IsStoring()) {
        // This write order must match the read order in the loading branch.
        ar << m_LastNumber << m_Origin << m_HalfSize << m_Scale;
        ar.WriteYesNo(m_BeamOn);
    } else {
        ar >> m_LastNumber >> m_Origin >> m_HalfSize >> m_Scale;
        m_BeamOn = ar.ReadYesNo();
        // Foci are numbered from the last number on: one above it marks a damaged record.
        for (const CBeamStop* stop : Stops())
            if (stop->m_FocusNumber > m_LastNumber)
                throw CArchiveException(CArchiveException::badIndex,
                                        Format("laser focus %d above the path's last number %d",
                                               int(stop->m_FocusNumber), int(m_LastNumber)));
    }
}

void CBeamPath::UpdateOutlines(const CBeamGuiding& guiding)
{
    for (CBeamStop* stop : Stops()) stop->UpdateOutline(guiding);
}

void CBeamPath::AddStop(CBeamStop* stop)
{
    // Raised before stamping: in a fresh path with m_LastNumber 0, the first focus gets 1 and the
    // next gets 2.
    ++m_LastNumber;
    stop->m_FocusNumber = m_LastNumber;
    AddTail(stop);
}

CBeamStop* CBeamPath::FindByNumber(int16_t number) const
{
    CBeamStop* found = nullptr;
    // The scan does not stop at the first match, so a later focus with the same number replaces an
    // earlier one.
    for (CObject* object : *this) {
        CBeamStop* stop = static_cast<CBeamStop*>(object);
        if (stop->m_FocusNumber == number) found = stop;
    }
    return found;
}
