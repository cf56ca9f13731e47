/*
 * Builds and tracks the documents of one file type: OpenDocumentFile creates a document from its
 * run-time class, a frame whose creation context carries the view class and the document, then
 * loads or initialises the document. On any failure it removes what it made, with the document's
 * auto-delete switched off meanwhile so closing views cannot delete it twice. The
 * newline-separated string resource drives titles, the file filter and extension matching, and the
 * document list lets MatchDocType find a path that is already open.
 */
#include "framework/DocTemplate.h"

#include "framework/Document.h"
#include "framework/Frame.h"
#include "framework/Host.h"
#include "framework/Resources.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

namespace {
// Paths that differ only by "." or ".." parts compare equal after this; on a filesystem error the
// path is returned unchanged.
CString Canonical(const CString& path)
{
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

bool EndsWithNoCase(const CString& text, const CString& suffix)
{
    // An empty suffix never matches, so a template without an extension never claims a file as
    // native. Example: "Notes.TXT" with ".txt" compares the last four characters
    // case-insensitively and matches.
    if (suffix.empty() || text.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}
}  // namespace

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_strDocStrings(AfxLoadString(resourceId)), m_pDocClass(docClass),
      m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
}

// Each document is popped and its template pointer cleared first, so its destructor does not
// search this list again; auto-delete is switched off so OnCloseDocument leaves the deleting to
// this loop.
CDocTemplate::~CDocTemplate()
{
    while (!m_Documents.empty()) {
        CDocument* doc = m_Documents.back();
        m_Documents.pop_back();
        doc->m_pDocTemplate = nullptr;
        doc->m_bAutoDelete = false;
        doc->OnCloseDocument();
        delete doc;
    }
}

bool CDocTemplate::GetDocString(CString& text, DocStringIndex index) const
{
    size_t begin = 0;
    // Skips index newlines. Example: with "Title\nDoc\n\nFilter\n.ext", filterExt (4) yields
    // ".ext", fileNewName (2) yields an empty part and false, and an index past the last part
    // clears text and gives false.
    for (int i = 0; i < index; ++i) {
        begin = m_strDocStrings.find('\n', begin);
        if (begin == CString::npos) {
            text.clear();
            return false;
        }
        ++begin;
    }
    const size_t end = m_strDocStrings.find('\n', begin);
    text = m_strDocStrings.substr(begin, end == CString::npos ? CString::npos : end - begin);
    return !text.empty();
}

CString CDocTemplate::GetFilter() const
{
    CString name;
    CString ext;
    if (!GetDocString(name, filterName) || !GetDocString(ext, filterExt)) return CString();
    return name + "|*" + ext;
}

void CDocTemplate::AddDocument(CDocument* doc)
{
    // Adding a document twice is a no-op, and a document taken from another template leaves that
    // list first, so it sits in one list at most.
    if (doc->m_pDocTemplate == this) return;
    if (doc->m_pDocTemplate) doc->m_pDocTemplate->RemoveDocument(doc);
    m_Documents.push_back(doc);
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    auto it = std::find(m_Documents.begin(), m_Documents.end(), doc);
    if (it == m_Documents.end()) return;
    m_Documents.erase(it);
    doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass) return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    CDocument* doc = DynamicDowncast<CDocument>(object);
    // An object of the document class that is not a CDocument is deleted rather than leaked.
    if (!doc) {
        TRACE("Warning: %s cannot be created as a document\n", m_pDocClass->m_lpszClassName);
        delete object;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other)
{
    if (!m_pFrameClass) return nullptr;
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = doc;
    context.m_pNewDocTemplate = this;
    context.m_pCurrentFrame = other;

    CObject* object = m_pFrameClass->CreateObject();
    CFrameWnd* frame = DynamicDowncast<CFrameWnd>(object);
    if (!frame) {
        TRACE("Warning: %s cannot be created as a frame\n", m_pFrameClass->m_lpszClassName);
        delete object;
        return nullptr;
    }
    // A failed creation must not close the document through its view list.
    const bool autoDelete = doc ? doc->m_bAutoDelete : false;
    if (doc) doc->m_bAutoDelete = false;
    const bool created = frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context);
    if (!created) {
        TRACE("Warning: could not create a frame for %s\n", m_pFrameClass->m_lpszClassName);
        delete frame;
    }
    if (doc) doc->m_bAutoDelete = autoDelete;
    return created ? frame : nullptr;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, bool makeVisible)
{
    frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* doc)
{
    CString name;
    if (!GetDocString(name, docName)) name = "Untitled";
    // The counter rises only after OnNewDocument succeeds, so with name "Sheet" and two new
    // documents made, the next is titled "Sheet3".
    doc->SetTitle(name + Format("%d", m_nUntitledCount + 1));
}

CDocument* CDocTemplate::OpenDocumentFile(const char* path, bool makeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox("Failed to create empty document.", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
        AfxMessageBox("Failed to create the document's window.", MB_OK | MB_ICONEXCLAMATION);
        // The frame was never created, so the document has no views to detach before deletion.
        delete doc;
        return nullptr;
    }

    const bool autoDelete = doc->m_bAutoDelete;
    bool opened;
    if (!path) {
        SetDefaultTitle(doc);
        opened = doc->OnNewDocument();
        if (opened) ++m_nUntitledCount;
    } else {
        opened = doc->OnOpenDocument(path);
        // The path and title are set only after a successful load, so a failed open never reaches
        // the recent-file list.
        if (opened) doc->SetPathName(path);
    }
    if (!opened) {
        // Nothing half made stays: the frame goes, then the document.
        doc->m_bAutoDelete = false;
        frame->DestroyWindow();
        delete doc;
        return nullptr;
    }
    // Auto-delete comes back only after a successful open, so from here closing the last view
    // closes the document.
    doc->m_bAutoDelete = autoDelete;
    InitialUpdateFrame(frame, doc, makeVisible);
    doc->OnDocumentEvent(path ? CDocument::onAfterOpenDocument : CDocument::onAfterNewDocument);
    return doc;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(const CString& path, CDocument*& match)
{
    match = nullptr;
    // An open document of the same canonical path wins first, then a matching extension; any other
    // path gets yesAttemptForeign, so noAttempt and the maybe values are never returned.
    const CString canonical = Canonical(path);
    for (CDocument* doc : m_Documents)
        if (!doc->GetPathName().empty() && Canonical(doc->GetPathName()) == canonical) {
            match = doc;
            return yesAlreadyOpen;
        }
    CString ext;
    if (GetDocString(ext, filterExt) && EndsWithNoCase(path, ext)) return yesAttemptNative;
    return yesAttemptForeign;
}

bool CDocTemplate::SaveAllModified()
{
    // The first refusal, such as Cancel, stops the walk, and later documents are not asked.
    for (CDocument* doc : GetDocuments())
        if (!doc->SaveModified()) return false;
    return true;
}

void CDocTemplate::CloseAllDocuments(bool)
{
    // Walks a copy because each close may delete the document and remove it from the list; the
    // end-session flag is not used.
    for (CDocument* doc : GetDocuments()) doc->OnCloseDocument();
}
