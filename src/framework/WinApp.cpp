/*
 * Holds the single application object, which AfxGetApp, AfxGetMainWnd and AfxFindDocTemplate reach
 * through a file-scope pointer that the constructor sets and the destructor clears. Commands
 * mapped in the constructor send File New, File Open, exit, help and the recent-file entries to
 * methods that pick a document template and open or create a document. The recent-file list lives
 * in memory and is copied into the per-user settings under numbered entries, and the folder of the
 * last opened file is kept there too. Settings, the wait cursor, help and the event loop are all
 * passed on to the host.
 */
#include "framework/WinApp.h"

#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/Frame.h"
#include "framework/Host.h"
#include "framework/StdIds.h"
#include "framework/View.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
// Set by each constructor and cleared only by the destructor of the object it points to, so a
// newer CWinApp replaces it and the later destruction of an older one leaves it alone.
CWinApp* g_App = nullptr;
const char* const kRecentFileSection = "Recent File List";
const char* const kSettingsSection = "Settings";
const char* const kFileFolderEntry = "File Folder";
}

CWinApp* AfxGetApp()
{
    return g_App;
}

CWnd* AfxGetMainWnd()
{
    return g_App ? g_App->m_pMainWnd : nullptr;
}

CDocTemplate* AfxFindDocTemplate(UINT resourceId)
{
    if (!g_App) return nullptr;
    // The first registered template with a matching id wins, in the order AddDocTemplate added
    // them.
    for (CDocTemplate* tmpl : g_App->GetDocTemplates())
        if (tmpl->GetResourceId() == resourceId) return tmpl;
    return nullptr;
}

void CCommandLineInfo::ParseParam(const char* param, bool flag, bool)
{
    // Only the first non-option argument becomes the file to open: options are ignored, and once
    // FileOpen is set, later names are dropped. For example "app -x a.txt b.txt" opens a.txt.
    if (flag || m_nShellCommand == FileOpen) return;
    m_nShellCommand = FileOpen;
    m_strFileName = param;
}

CWinApp::CWinApp(const char* appName) : m_strAppName(appName ? appName : "")
{
    g_App = this;
    MapCommand(ID_FILE_NEW, &CWinApp::OnFileNew);
    MapCommand(ID_FILE_OPEN, &CWinApp::OnFileOpen);
    MapCommand(ID_APP_EXIT, &CWinApp::OnAppExit);
    MapCommand(ID_FILE_PRINT_SETUP, [] { AfxGetHost().PrintSetup(); });
    // Help Topics, F1 and the default help all open the user guide.
    for (UINT id : {ID_HELP_FINDER, ID_HELP, ID_DEFAULT_HELP}) MapCommand(id, [] { AfxGetHost().ShowHelp(); });
    MapCommand(ID_CONTEXT_HELP, [] { AfxGetHost().EnterContextHelp(); });
    // One command per recent-file slot. The update handler enables slot index only while the list
    // holds more than index files, so with two recent files the third and fourth entries are
    // disabled.
    for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE4; ++id) {
        const size_t index = id - ID_FILE_MRU_FILE1;
        MapCommand(id, [this, index] { OnOpenRecentFile(index); },
                   [this, index](CCmdUI* ui) { ui->Enable(index < m_RecentFiles.size()); });
    }
}

CWinApp::~CWinApp()
{
    // The main window goes first, so frames and views are torn down while the templates, and
    // through them their documents, still exist.
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
    m_pMainWnd = nullptr;
    m_Templates.clear();
    if (g_App == this) g_App = nullptr;
}

bool CWinApp::InitInstance()
{
    return true;
}

int CWinApp::ExitInstance()
{
    return 0;
}

bool CWinApp::OnIdle(LONG)
{
    return false;
}

uint64_t CWinApp::GetNextIdleTime()
{
    return kNoIdleWork;
}

int CWinApp::Run()
{
    return AfxGetHost().Run(*this);
}

void CWinApp::AddDocTemplate(CDocTemplate* tmpl)
{
    m_Templates.emplace_back(tmpl);
}

std::vector<CDocTemplate*> CWinApp::GetDocTemplates() const
{
    std::vector<CDocTemplate*> templates;
    // Raw pointers into templates this object owns; they stay valid until the destructor clears
    // m_Templates.
    for (const auto& t : m_Templates) templates.push_back(t.get());
    return templates;
}

CDocument* CWinApp::OpenDocumentFile(const char* path)
{
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestConfidence = CDocTemplate::noAttempt;
    // Every template is asked how well it matches path. A document that is already open wins at
    // once: the first frame found among its views is activated and that document is returned
    // without reopening it. Otherwise the highest confidence wins, and on a tie the template added
    // first keeps it, because only a strictly greater value replaces the best.
    for (const auto& tmpl : m_Templates) {
        CDocument* open = nullptr;
        const CDocTemplate::Confidence confidence = tmpl->MatchDocType(path, open);
        if (confidence == CDocTemplate::yesAlreadyOpen) {
            for (CView* view : open->GetViews())
                if (CFrameWnd* frame = view->GetParentFrame()) {
                    frame->ActivateFrame();
                    break;
                }
            return open;
        }
        if (confidence > bestConfidence) {
            best = tmpl.get();
            bestConfidence = confidence;
        }
    }
    // No template scored above noAttempt, so the user is told and nothing opens.
    if (!best) {
        AfxMessageBox("No document type can open " + CString(path) + ".", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    return best->OpenDocumentFile(path);
}

bool CWinApp::SaveAllModified()
{
    // Stops at the first template whose save fails or is refused, leaving later templates unasked;
    // the false result lets the caller abort closing.
    for (const auto& tmpl : m_Templates)
        if (!tmpl->SaveAllModified()) return false;
    return true;
}

void CWinApp::SaveAllUnasked()
{
    for (const auto& tmpl : m_Templates)
        for (CDocument* doc : tmpl->GetDocuments()) doc->SaveUnasked();
}

void CWinApp::CloseAllDocuments(bool endSession)
{
    for (const auto& tmpl : m_Templates) tmpl->CloseAllDocuments(endSession);
}

void CWinApp::OnFileNew()
{
    // File New always uses the first template added; with none registered it does nothing.
    if (!m_Templates.empty()) m_Templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CString filter;
    // Builds one filter string from the templates' filters joined by '|', skipping empty ones and
    // any already contained in the text so far, then appends the catch-all entry. With filters
    // "Text|*.txt", "Text|*.txt" and "", the result is "Text|*.txt|All Files (*.*)|*".
    for (const auto& tmpl : m_Templates) {
        const CString f = tmpl->GetFilter();
        if (!f.empty() && filter.find(f) == CString::npos) filter += (filter.empty() ? "" : "|") + f;
    }
    filter += CString(filter.empty() ? "" : "|") + "All Files (*.*)|*";
    // path goes in as the starting folder and the host replaces it with the chosen file; a
    // cancelled prompt returns before any folder is remembered.
    CString path = GetFileFolder();
    if (!AfxGetHost().PromptFileName(true, "Open", filter, path)) return;
    RememberFileFolder(path);
    OpenDocumentFile(path.c_str());
}

CString CWinApp::GetFileFolder()
{
    const CString folder = GetProfileString(kSettingsSection, kFileFolderEntry);
    // An empty stored value counts as unset, so the overridable default folder is used.
    return folder.empty() ? GetDefaultFileFolder() : folder;
}

void CWinApp::RememberFileFolder(const CString& filePath)
{
    // Keeps everything up to and including the last '/', so "/data/a.txt" stores "/data/"; a path
    // without a slash stores nothing.
    const size_t slash = filePath.rfind('/');
    if (slash != CString::npos) WriteProfileString(kSettingsSection, kFileFolderEntry, filePath.substr(0, slash + 1));
}

void CWinApp::OnAppExit()
{
    // Exit goes through the main frame's own close handling; when the main window is not a frame,
    // or there is none, the command does nothing.
    if (auto* frame = DynamicDowncast<CFrameWnd>(m_pMainWnd)) frame->OnClose();
}

void CWinApp::OnOpenRecentFile(size_t index)
{
    if (index >= m_RecentFiles.size()) return;
    // A copy, so the path stays valid even if the list changes while the file opens.
    const CString path = m_RecentFiles[index];
    if (!OpenDocumentFile(path.c_str())) {
        // A file that cannot be opened leaves the list.
        m_RecentFiles.erase(std::find(m_RecentFiles.begin(), m_RecentFiles.end(), path));
        WriteRecentFileList();
    }
}

void CWinApp::SetRegistryKey(const CString& key)
{
    m_strRegistryKey = key;
    AfxGetHost().Settings().SetLocation(key, m_strAppName);
}

CString CWinApp::GetProfileString(const CString& section, const CString& entry, const CString& fallback)
{
    return AfxGetHost().Settings().GetString(section, entry, fallback);
}

bool CWinApp::WriteProfileString(const CString& section, const CString& entry, const CString& value)
{
    return AfxGetHost().Settings().WriteString(section, entry, value);
}

int CWinApp::GetProfileInt(const CString& section, const CString& entry, int fallback)
{
    return AfxGetHost().Settings().GetInt(section, entry, fallback);
}

bool CWinApp::WriteProfileInt(const CString& section, const CString& entry, int value)
{
    return AfxGetHost().Settings().WriteInt(section, entry, value);
}

void CWinApp::LoadStdProfileSettings(UINT maxMRU)
{
    // The limit is capped at the number of slot commands from ID_FILE_MRU_FILE1 to
    // ID_FILE_MRU_FILE4. Entries File1 to FileN are read in order; empty and duplicate entries are
    // skipped, so the list can be shorter than the limit.
    m_nMaxMRU = std::min<UINT>(maxMRU, ID_FILE_MRU_FILE4 - ID_FILE_MRU_FILE1 + 1);
    m_RecentFiles.clear();
    for (UINT i = 1; i <= m_nMaxMRU; ++i) {
        const CString path = GetProfileString(kRecentFileSection, Format("File%u", i));
        if (!path.empty() && std::find(m_RecentFiles.begin(), m_RecentFiles.end(), path) == m_RecentFiles.end())
            m_RecentFiles.push_back(path);
    }
}

void CWinApp::AddToRecentFileList(const CString& path)
{
    if (m_nMaxMRU == 0 || path.empty()) return;
    // Moves path to the front: any earlier copy is removed, the path is inserted first, and the
    // list is cut to the limit. With limit 4 and [a,b,c,d], adding c gives [c,a,b,d] and adding e
    // gives [e,a,b,c]. A limit of 0 turns the list off.
    m_RecentFiles.erase(std::remove(m_RecentFiles.begin(), m_RecentFiles.end(), path), m_RecentFiles.end());
    m_RecentFiles.insert(m_RecentFiles.begin(), path);
    if (m_RecentFiles.size() > m_nMaxMRU) m_RecentFiles.resize(m_nMaxMRU);
    WriteRecentFileList();
}

void CWinApp::WriteRecentFileList()
{
    // Every slot up to the limit is written, and slots past the list's end are blanked, so entries
    // left over from a longer list are cleared.
    for (UINT i = 1; i <= m_nMaxMRU; ++i)
        WriteProfileString(kRecentFileSection, Format("File%u", i), i <= m_RecentFiles.size() ? m_RecentFiles[i - 1] : "");
}

void CWinApp::SetArguments(int argc, char** argv)
{
    // Skips argv[0], the program name, when present; argc 0 gives an empty list.
    m_Arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    for (size_t i = 0; i < m_Arguments.size(); ++i) {
        const CString& arg = m_Arguments[i];
        // A lone "-" is not a flag and passes through as a parameter. Leading dashes are stripped,
        // so "--name=value" arrives as "name=value", and an argument made only of dashes, such as
        // "--", becomes an empty option.
        const bool flag = arg.size() > 1 && arg[0] == '-';
        const size_t start = flag ? arg.find_first_not_of('-') : 0;
        const CString param = start == CString::npos ? CString() : arg.substr(start);
        info.ParseParam(param.c_str(), flag, i + 1 == m_Arguments.size());
    }
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // ID_FILE_NEW is dispatched through the command map first, so a handler mapped for it
        // runs; OnFileNew is called directly only when that dispatch returns false. Success means
        // a main window exists afterwards.
        if (!OnCmdMsg(ID_FILE_NEW)) OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName.c_str()) != nullptr;
    case CCommandLineInfo::FileNothing:
        break;
    }
    // FileNothing counts as success.
    return true;
}

void CWinApp::BeginWaitCursor()
{
    AfxGetHost().BeginWaitCursor();
}

void CWinApp::EndWaitCursor()
{
    AfxGetHost().EndWaitCursor();
}
