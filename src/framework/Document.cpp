/*
 * Holds a document's data, its path, title and views, and runs the File commands against them.
 * Views join and leave through AddView and RemoveView; with auto-delete on, losing the last view
 * closes the document and deletes it. Loading and saving go through Serialize on a record file,
 * and the modified flag is cleared only after success. Saving asks through the host for a path
 * when none is known, and SaveModified asks Yes, No or Cancel before anything is dropped.
 */
#include "framework/Document.h"

#include "framework/ArchiveFile.h"
#include "framework/DocTemplate.h"
#include "framework/Frame.h"
#include "framework/Host.h"
#include "framework/StdIds.h"
#include "framework/View.h"
#include "framework/WinApp.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument()
{
    // Send Mail also has an update handler, which enables it only while the document has a path.
    MapCommand(ID_FILE_SAVE, &CDocument::OnFileSave);
    MapCommand(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs);
    MapCommand(ID_FILE_CLOSE, &CDocument::OnFileClose);
    MapCommand(ID_FILE_SEND_MAIL, &CDocument::OnFileSendMail, &CDocument::OnUpdateFileSendMail);
}

std::vector<CString> CDocument::GetMailAttachments() const
{
    return {m_strPathName};
}

void CDocument::OnFileSendMail()
{
    if (m_strPathName.empty()) return;
    // A modified document is saved first so the attached file matches it; a failed or cancelled
    // save stops the send.
    if (IsModified() && !DoFileSave()) return;
    CString failure;
    if (!AfxGetHost().SendMail(GetMailAttachments(), failure)) AfxMessageBox(failure, MB_OK | MB_ICONEXCLAMATION);
}

void CDocument::OnUpdateFileSendMail(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_strPathName.empty());
}

CDocument::~CDocument()
{
    // Views lose their pointer back to the document so none refers to it after deletion.
    for (CView* view : m_Views) view->m_pDocument = nullptr;
    m_Views.clear();
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const CString& title)
{
    m_strTitle = title;
    UpdateFrameCounts();
}

void CDocument::SetPathName(const CString& path, bool addToMRU)
{
    m_strPathName = path;
    // The title is the part after the last '/': "/data/report.txt" gives "report.txt", and a path
    // without '/' is the title whole.
    const size_t slash = path.rfind('/');
    SetTitle(slash == CString::npos ? path : path.substr(slash + 1));
    if (addToMRU)
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
}

void CDocument::AddView(CView* view)
{
    if (!view || view->m_pDocument == this) return;
    if (view->m_pDocument) view->m_pDocument->RemoveView(view);
    m_Views.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_Views.begin(), m_Views.end(), view);
    if (it == m_Views.end()) return;
    m_Views.erase(it);
    view->m_pDocument = nullptr;
    OnChangedViewList();  // may delete this
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // Walks a copy and checks each view's document again, since an update may remove views from
    // the list.
    for (CView* view : GetViews())
        if (view != sender && view->GetDocument() == this) view->OnUpdate(sender, hint, hintObject);
}

void CDocument::OnChangedViewList()
{
    // Losing the last view closes the document, and with auto-delete on that close deletes it, so
    // nothing may follow this call.
    if (m_Views.empty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
    std::vector<CFrameWnd*> frames;
    for (CView* view : m_Views) {
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
    }
    // Frames are numbered only when more than one shows the document: three frames get 1, 2 and 3,
    // a single frame gets 0.
    int number = frames.size() > 1 ? 1 : 0;
    for (CFrameWnd* frame : frames) {
        frame->m_nWindow = number ? number++ : 0;
        frame->OnUpdateFrameTitle(true);
    }
    if (CWinApp* app = AfxGetApp())
        if (auto* main = DynamicDowncast<CFrameWnd>(app->m_pMainWnd)) main->OnUpdateFrameTitle(true);
}

void CDocument::DeleteContents()
{
}

bool CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const CString& path)
{
    DeleteContents();
    const RecordFileStatus status = LoadRecordFile(GetRuntimeClass()->m_lpszClassName, "OnOpenDocument", path,
                                                   [this](CArchive& ar) { Serialize(ar); });
    // Any status other than Loaded counts as failure.
    if (status != RecordFileStatus::Loaded) {
        DeleteContents();  // nothing half read stays
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const CString& path)
{
    if (!StoreRecordFile(GetRuntimeClass()->m_lpszClassName, "OnSaveDocument", path,
                         [this](CArchive& ar) { Serialize(ar); }))
        return false;
    SetModifiedFlag(false);
    return true;
}

void CDocument::OnCloseDocument()
{
    // Closing the frames removes the views; nothing may delete the document meanwhile.
    const bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = false;
    while (!m_Views.empty()) {
        CView* view = m_Views.front();
        if (CFrameWnd* frame = view->GetParentFrame()) frame->DestroyWindow();
        else view->DestroyWindow();
        // If destroying the window left the view in the list, it is removed here so the loop
        // always advances.
        if (!m_Views.empty() && m_Views.front() == view) RemoveView(view);  // a view that stays
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // Deletes itself last; no member may be touched after this.
    if (m_bAutoDelete) delete this;
}

bool CDocument::SaveModified()
{
    if (!IsModified()) return true;
    CString name = m_strPathName.empty() ? m_strTitle : m_strPathName;
    // Yes saves and reports whether that worked, No allows the close without saving, and Cancel
    // refuses it.
    switch (AfxMessageBox("Save changes to " + name + "?", MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return false;
    case IDYES: return DoFileSave();
    default: return true;
    }
}

void CDocument::SaveUnasked()
{
    if (!IsModified()) return;
    // Saves without prompts; a document with no file is reported as not saved instead of asking
    // for a path.
    if (m_strPathName.empty()) ReportUnaskedSave(m_strTitle, false, "it has no file yet");
    else ReportUnaskedSave(m_strPathName, OnSaveDocument(m_strPathName), "the save failed");
}

void ReportUnaskedSave(const CString& file, bool written, const char* reason)
{
    AfxGetHost().Diagnostic(written ? "Saved " + file + "\n" : "Not saved: " + file + ": " + reason + "\n");
}

bool CDocument::CanCloseFrame(CFrameWnd* frame)
{
    // While another frame still shows the document, this frame closes without asking; only the
    // last frame leads to the save question.
    for (CView* view : m_Views)
        if (view->GetParentFrame() != frame) return true;
    return SaveModified();
}

bool CDocument::DoSave(const CString& path, bool replace)
{
    CString target = path;
    // An empty path opens the Save As prompt, starting at the current path or the remembered
    // folder plus the title; a cancelled prompt returns false and nothing is written.
    if (target.empty()) {
        target = GetSaveAsPath();
        CString filter;
        if (m_pDocTemplate) filter = m_pDocTemplate->GetFilter();
        if (!AfxGetHost().PromptFileName(false, "Save As", filter, target)) return false;
        if (CWinApp* app = AfxGetApp()) app->RememberFileFolder(target);
    }
    if (!OnSaveDocument(target)) return false;
    // With replace false a copy is written and the document keeps its path and title.
    if (replace) SetPathName(target);
    return true;
}

CString CDocument::GetSaveAsPath()
{
    if (!m_strPathName.empty()) return m_strPathName;
    CWinApp* app = AfxGetApp();
    return (app ? app->GetFileFolder() : CString()) + m_strTitle;
}

bool CDocument::DoFileSave()
{
    // A document without a path goes to the Save As prompt.
    return DoSave(m_strPathName);
}

void CDocument::OnFileClose()
{
    if (SaveModified()) OnCloseDocument();
}

void CDocument::GetRoute(std::vector<CCmdTarget*>& route)
{
    // Commands go to the document first, then to its template.
    route.push_back(this);
    if (m_pDocTemplate) m_pDocTemplate->GetRoute(route);
}
