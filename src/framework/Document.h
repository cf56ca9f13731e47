#pragma once
// Documents: data with a title, a path, a modified flag, the views that show it and the template
// that made it. Opening reads the whole file and serialises it from a loading archive; an archive
// or file error is reported as "<Class>::OnOpenDocument: <file>: <reason>" and leaves nothing
// half-read. Saving serialises into memory and writes the file atomically (temporary file in the
// same directory, renamed over the old one); a failure writes "Unable to open file" to the
// diagnostic output and reports "<Class>::OnSaveDocument: <file>: <reason>"; the old file and
// the data in memory stay, and the document stays modified so that the next save retries.

#include "framework/CmdTarget.h"

#include <vector>

class CArchive;
class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    // Views still attached are detached (they show no document afterwards).
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const CString& title);
    const CString& GetPathName() const { return m_strPathName; }
    // The title becomes the file's name; with addToMRU the path joins the recent file list.
    virtual void SetPathName(const CString& path, bool addToMRU = true);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // Views: a view shows one document at a time and can move from one to another.
    void AddView(CView* view);
    void RemoveView(CView* view);
    // A copy: views may move while the caller walks the list.
    std::vector<CView*> GetViews() const { return m_Views; }
    size_t GetViewCount() const { return m_Views.size(); }
    CView* GetFirstView() const { return m_Views.empty() ? nullptr : m_Views.front(); }
    // OnUpdate of every view but sender, in the order the views were added.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    // After a view came or went: with no view left an auto-delete document closes itself.
    virtual void OnChangedViewList();
    // Titles of the frames showing this document ("Title", "Title (2)" when several).
    void UpdateFrameCounts();

    virtual void DeleteContents();
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const CString& path);
    virtual bool OnSaveDocument(const CString& path);
    // The template made the document and showed its first window.
    enum DocumentEvent { onAfterNewDocument, onAfterOpenDocument };
    virtual void OnDocumentEvent(DocumentEvent) {}
    // Closes every frame showing the document, empties it and, with m_bAutoDelete, deletes it.
    virtual void OnCloseDocument();
    // Asks to save a modified document ("Save changes to <title>?"); false when the user cancels
    // or the save failed.
    virtual bool SaveModified();
    // Writes a modified document to its file without a question (a termination signal: nobody
    // answers) and says on the diagnostic output what was written or why not.
    virtual void SaveUnasked();
    // Whether frame may close: always when other frames show the document, else SaveModified.
    virtual bool CanCloseFrame(CFrameWnd* frame);
    // Saves under path (empty: ask for a name); with replace the document takes the new path.
    bool DoSave(const CString& path, bool replace = true);
    // The name a Save As prompt offers: the document's path, else its title in the application's
    // file folder.
    virtual CString GetSaveAsPath();
    bool DoFileSave();
    // The files "Send..." attaches to a new mail: the document's file.
    virtual std::vector<CString> GetMailAttachments() const;

    void GetRoute(std::vector<CCmdTarget*>& route) override;
    using CCmdTarget::GetRoute;

    // Deleted when its last view goes and when it is closed.
    bool m_bAutoDelete = true;

protected:
    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { DoSave(CString()); }
    void OnFileClose();
    // Mails the document's files (saved first when modified, as Save does); enabled when the
    // document has a file.
    void OnFileSendMail();
    void OnUpdateFileSendMail(CCmdUI* pCmdUI);

private:
    friend class CDocTemplate;
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_Views;
    bool m_bModified = false;
};

// The diagnostic line of a save without a question: "Saved <file>" or "Not saved: <file>: <reason>".
void ReportUnaskedSave(const CString& file, bool written, const char* reason);
