/*
 * Finds elements by pointer identity and writes the list as a count, then one tagged object per
 * element, which loading reads back in the same order.
 */
#include "framework/ObList.h"

#include "framework/Archive.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CObList, CObject)

CObList::iterator CObList::Find(const CObject* obj)
{
    return std::find(m_List.begin(), m_List.end(), obj);
}

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_List.size()));
        for (CObject* obj : m_List) ar.WriteObject(obj);
        return;
    }
    const DWORD count = ar.ReadCount();
    ar.Require(count, 2, "object count");  // every element takes at least a two-byte tag
    // Loading appends to whatever the list already holds, and release passes each object's
    // ownership out to the caller.
    for (DWORD i = 0; i < count; ++i) AddTail(ar.ReadNewObject(RUNTIME_CLASS(CObject)).release());
}
