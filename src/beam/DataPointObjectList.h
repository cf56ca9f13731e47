#pragma once
// A list of overlay objects that owns them: drawing all of them, finding the nearest handle, and
// the object-list record.

#include "beam/DataPointObject.h"
#include "framework/ObList.h"

// The elements of an object list seen as T* (the owning list guarantees their class).
template <typename T, typename ListIterator>
class CTypedRange {
public:
    class iterator {
    public:
        explicit iterator(ListIterator it) : m_It(it) {}
        T* operator*() const { return static_cast<T*>(*m_It); }
        iterator& operator++()
        {
            ++m_It;
            return *this;
        }
        bool operator==(const iterator& other) const { return m_It == other.m_It; }
        bool operator!=(const iterator& other) const { return m_It != other.m_It; }

    private:
        ListIterator m_It;
    };

    CTypedRange(ListIterator first, ListIterator last) : m_First(first), m_Last(last) {}
    iterator begin() const { return iterator(m_First); }
    iterator end() const { return iterator(m_Last); }

private:
    ListIterator m_First, m_Last;
};

class CDataPointObjectList : public CObList {
    DECLARE_SERIAL(CDataPointObjectList)
public:
    CDataPointObjectList() = default;
    // Deletes every element, head to tail.
    ~CDataPointObjectList() override;

    // The object-list record. Loading appends the stored elements, each a new object of the
    // list's element class.
    void Serialize(CArchive& ar) override;

    CTypedRange<CDataPointObject, iterator> Objects() { return {begin(), end()}; }
    CTypedRange<const CDataPointObject, const_iterator> Objects() const { return {begin(), end()}; }

    void DrawAll(CDC* pDC, CDocument* pDoc, CView* pView, bool realized);
    // The element with the nearest handle, strictly nearer than every element before it (ties go
    // to the element nearer the head) and than kNoHandleDistance; null when there is none, with
    // distance kNoHandleDistance and handleId not written.
    CDataPointObject* FindNearest(CPoint point, CPoint& handlePos, uint64_t& distance, int& handleId);
    // Unlinks the element without deleting it; false when it is not in the list.
    bool Remove(CDataPointObject* object);

protected:
    // Class every loaded element must have.
    virtual const CRuntimeClass* ElementClass() const { return RUNTIME_CLASS(CDataPointObject); }
};
