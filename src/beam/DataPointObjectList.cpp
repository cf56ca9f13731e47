/*
 * Owning list of overlay objects. Loading creates each element and appends it, and the destructor
 * deletes them. Hit-testing keeps the strictly nearest handle across all elements.
 */
#include "beam/DataPointObjectList.h"

#include "framework/Archive.h"

IMPLEMENT_SERIAL(CDataPointObjectList, CObList, 1)

CDataPointObjectList::~CDataPointObjectList()
{
    // The list owns its elements. Anything still linked is deleted here, so Remove an object
    // before handing it elsewhere.
    for (CObject* object : *this) delete object;
}

void CDataPointObjectList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CObList::Serialize(ar);
        return;
    }
    const DWORD count = ar.ReadCount();
    ar.Require(count, 2, "object count");  // every element takes at least a two-byte tag
    // release hands each new object to the list, which deletes it in the destructor.
    for (DWORD i = 0; i < count; ++i) AddTail(ar.ReadNewObject(ElementClass()).release());
}

void CDataPointObjectList::DrawAll(CDC* pDC, CDocument* pDoc, CView* pView, bool realized)
{
    for (CDataPointObject* object : Objects()) object->Draw(pDC, pDoc, pView, realized);
}

CDataPointObject* CDataPointObjectList::FindNearest(CPoint point, CPoint& handlePos, uint64_t& distance,
                                                    int& handleId)
{
    CDataPointObject* nearest = nullptr;
    distance = CDataPointObject::kNoHandleDistance;
    for (CDataPointObject* object : Objects()) {
        CPoint position;
        int id = 0;
        const uint64_t d = object->FindNearest(point, position, id);
        if (d < distance) {
            distance = d;
            nearest = object;
            handlePos = position;
            handleId = id;
        }
    }
    return nearest;
}

bool CDataPointObjectList::Remove(CDataPointObject* object)
{
    const iterator it = Find(object);
    if (it == end()) return false;
    // Only the link goes; the caller now owns the object.
    RemoveAt(it);
    return true;
}
