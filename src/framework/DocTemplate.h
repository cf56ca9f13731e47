#pragma once
// Document templates tie a file type to its document, frame and view classes (made through their
// run-time classes) and keep the open documents of that type, in the order they were added.
// The string resource describes the type: its parts, split at "\n", are the window title, the
// document name, the name for File New, the filter name, the extension, the file type id and
// the file type name.

#include "framework/CmdTarget.h"

#include <vector>

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative, yesAlreadyOpen };

    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    // Deletes the documents still open.
    ~CDocTemplate() override;

    UINT GetResourceId() const { return m_nIDResource; }
    // One part of the string resource; false when it is empty.
    bool GetDocString(CString& text, DocStringIndex index) const;
    // "Filter Name|*.ext" for file prompts (empty without extension).
    CString GetFilter() const;

    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    // A copy: documents may close while the caller walks the list.
    std::vector<CDocument*> GetDocuments() const { return m_Documents; }
    size_t GetDocumentCount() const { return m_Documents.size(); }

    // Opens path (nullptr: a new document) in a new frame; nullptr when that failed, and then no
    // document or frame is left behind.
    virtual CDocument* OpenDocumentFile(const char* path, bool makeVisible = true);
    virtual CDocument* CreateNewDocument();
    // A new frame with a view on doc; nullptr when it could not be made.
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, bool makeVisible = true);
    // "<document name><n>" for the n-th new document ("Untitled" without a name).
    virtual void SetDefaultTitle(CDocument* doc);
    // How well path fits this template; an open document of that path is returned in match.
    virtual Confidence MatchDocType(const CString& path, CDocument*& match);
    virtual bool SaveAllModified();
    virtual void CloseAllDocuments(bool endSession);

    const CRuntimeClass* GetDocClass() const { return m_pDocClass; }
    const CRuntimeClass* GetFrameClass() const { return m_pFrameClass; }
    const CRuntimeClass* GetViewClass() const { return m_pViewClass; }

private:
    UINT m_nIDResource;
    CString m_strDocStrings;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    std::vector<CDocument*> m_Documents;
    int m_nUntitledCount = 0;
};

// The template of a multiple-document program (any number of documents, each in its frames).
class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    using CDocTemplate::CDocTemplate;
};
