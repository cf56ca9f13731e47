/*
 * Gives every object a static CRuntimeClass record, reached through the virtual GetRuntimeClass,
 * that holds its name, schema, factory and base. The macros declare and define that record for
 * each class: DYNAMIC gives no factory, DYNCREATE adds one that default-constructs, and SERIAL
 * also sets a schema and registers the class by name during static initialisation. IsKindOf and
 * DynamicDowncast answer by walking the base pointers these records hold.
 */
#pragma once
// Root object class with run-time class information and the serial class registry.

#include "framework/Types.h"

#include <ostream>
#include <string_view>

class CArchive;
class CObject;

// Diagnostic dump target (standard error unless given another stream).
class CDumpContext {
public:
    // Keeps a reference, not a copy, so the stream must outlive the dump context.
    explicit CDumpContext(std::ostream& out) : m_Out(out) {}
    // Forwards any value the stream accepts and returns itself, so calls chain.
    template <typename T>
    CDumpContext& operator<<(const T& value)
    {
        m_Out << value;
        return *this;
    }

private:
    std::ostream& m_Out;
};

// Schema value of a class that is not serialisable.
constexpr WORD kNotSerial = 0xFFFF;

struct CRuntimeClass {
    const char* m_lpszClassName;
    WORD m_wSchema;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // Null for classes without a factory, such as CObject and those defined with
    // IMPLEMENT_DYNAMIC.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // Both parts are needed: IMPLEMENT_DYNCREATE gives a factory but kNotSerial, so those classes
    // are not serial.
    bool IsSerial() const { return m_wSchema != kNotSerial && m_pfnCreateObject != nullptr; }

    // Registered serial class of that name, or null.
    static const CRuntimeClass* FromName(std::string_view name);
    static void Register(const CRuntimeClass* cls);
};

struct CClassRegistration {
    // Registering in a constructor lets a static object at namespace scope add its class before
    // main runs.
    explicit CClassRegistration(const CRuntimeClass* cls) { CRuntimeClass::Register(cls); }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    // True for cls itself and for any base of it; for example, a CObList is a kind of both CObList
    // and CObject.
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
    bool IsSerializable() const { return GetRuntimeClass()->IsSerial(); }

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    // Protected, so a CObject exists only as the base of a derived object.
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Pastes the name into its record, so RUNTIME_CLASS(CObList) becomes &CObList::classCObList.
#define RUNTIME_CLASS(name) (&name::class##name)

// Ends in public:, so members written after it stay public until the next access specifier;
// override requires a CObject base.
#define DECLARE_DYNAMIC(name)                                                  \
public:                                                                        \
    static const CRuntimeClass class##name;                                    \
    static const CRuntimeClass* GetThisClass() { return &class##name; }        \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##name; }

#define DECLARE_DYNCREATE(name)                                                \
    DECLARE_DYNAMIC(name)                                                      \
    static CObject* CreateObject();

// The schema and the registration come from IMPLEMENT_SERIAL alone.
#define DECLARE_SERIAL(name) DECLARE_DYNCREATE(name)

#define IMPLEMENT_DYNAMIC(name, base)                                          \
    const CRuntimeClass name::class##name = {#name, kNotSerial, nullptr, RUNTIME_CLASS(base)};

#define IMPLEMENT_DYNCREATE(name, base)                                        \
    CObject* name::CreateObject() { return new name; }                         \
    const CRuntimeClass name::class##name = {#name, kNotSerial, &name::CreateObject, RUNTIME_CLASS(base)};

// The registration object is a namespace-scope static in the implementing file, so only classes
// defined this way are found by CRuntimeClass::FromName.
#define IMPLEMENT_SERIAL(name, base, schema)                                   \
    CObject* name::CreateObject() { return new name; }                         \
    const CRuntimeClass name::class##name = {#name, schema, &name::CreateObject, RUNTIME_CLASS(base)}; \
    static const CClassRegistration s_registration##name(RUNTIME_CLASS(name));

// Checked downcast: null when obj is not of that class.
template <typename T>
T* DynamicDowncast(CObject* obj)
{
    // Checks the run-time record first, since static_cast alone checks nothing; a null obj gives
    // null.
    return obj && obj->IsKindOf(T::GetThisClass()) ? static_cast<T*>(obj) : nullptr;
}
template <typename T>
const T* DynamicDowncast(const CObject* obj)
{
    return obj && obj->IsKindOf(T::GetThisClass()) ? static_cast<const T*>(obj) : nullptr;
}
