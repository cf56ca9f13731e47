#pragma once
// List of object pointers with the object-list record (count, then tagged objects).
// The list does not delete its elements; owning lists derive from it.

#include "framework/Object.h"

#include <cstddef>
#include <list>

class CObList : public CObject {
    DECLARE_DYNAMIC(CObList)
public:
    using iterator = std::list<CObject*>::iterator;
    using const_iterator = std::list<CObject*>::const_iterator;

    CObList() = default;
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;

    size_t GetCount() const { return m_List.size(); }
    bool IsEmpty() const { return m_List.empty(); }
    CObject* GetHead() const { return m_List.empty() ? nullptr : m_List.front(); }
    CObject* GetTail() const { return m_List.empty() ? nullptr : m_List.back(); }
    void AddTail(CObject* obj) { m_List.push_back(obj); }
    void AddHead(CObject* obj) { m_List.push_front(obj); }
    iterator Find(const CObject* obj);
    iterator RemoveAt(iterator it) { return m_List.erase(it); }
    void RemoveAll() { m_List.clear(); }

    iterator begin() { return m_List.begin(); }
    iterator end() { return m_List.end(); }
    const_iterator begin() const { return m_List.begin(); }
    const_iterator end() const { return m_List.end(); }

    // Storing: the count, then every element as a tagged object. Loading appends the elements in
    // stored order; each must be a new, non-null object (elements are never shared).
    void Serialize(CArchive& ar) override;

private:
    std::list<CObject*> m_List;
};
