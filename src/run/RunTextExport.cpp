// The run's text window and its exports: the comments and messages of the data points, and the
// laser path table that other programs read (its layout is fixed to the byte).

#include "datapoint/DataPointDoc.h"
#include "framework/DocTemplate.h"
#include "framework/Frame.h"
#include "framework/Host.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "platform/FileSystem.h"
#include "resource/MessagePane.h"
#include "resource/Resource.h"
#include "run/RunDoc.h"

#include <algorithm>

namespace {
// Every line of the comment text and the path table ends in CR LF. WriteTextFile writes the bytes
// unchanged, so the saved files keep these ends.
const char kLineEnd[] = "\r\n";
}

// First looks for an edit view already attached to this run. If there is none, it opens a new
// frame from the text document template onto this run, finds the view again and makes it
// read-only. Returns null when the template is missing or no frame can be made.
CEditView* CRunDoc::GetTextView()
{
    auto findTextView = [this]() -> CEditView* {
        for (CView* view : GetViews())
            if (auto* text = DynamicDowncast<CEditView>(view)) return text;
        return nullptr;
    };
    if (CEditView* view = findTextView()) return view;

    CDocTemplate* tmpl = AfxFindDocTemplate(IDR_TEXTTYPE);
    CFrameWnd* frame = tmpl ? tmpl->CreateNewFrame(this, nullptr) : nullptr;
    if (!frame) return nullptr;
    tmpl->InitialUpdateFrame(frame, this, true);
    CEditView* view = findTextView();
    if (view) view->SetReadOnly(true);
    return view;
}

// Walks data point numbers 1 to m_DataPointCount and skips numbers with no document. A data point
// appears only when a selected part is non-empty: first its title line, then messages before
// comment, then a blank line. With both flags false the text is empty.
CString CRunDoc::BuildCommentText(bool comments, bool messages) const
{
    CString text;
    for (int n = 1; n <= m_DataPointCount; ++n) {
        const CDataPointDoc* dp = m_DataPoints.Lookup(n);
        if (!dp) continue;
        const bool withMessages = messages && !dp->m_Messages.empty();
        const bool withComment = comments && !dp->m_Comment.empty();
        if (!withMessages && !withComment) continue;
        text += dp->GetTitleText() + kLineEnd;
        if (withMessages) text += dp->m_Messages + kLineEnd;
        if (withComment) text += dp->m_Comment + kLineEnd;
        text += kLineEnd;
    }
    return text;
}

// Gives the largest last focus number over all data points with a laser path, or 0 when none has
// one. This number sets how many focus column groups every line of the table gets.
int CRunDoc::PathTableFoci() const
{
    int foci = 0;
    for (int n = 1; n <= m_DataPointCount; ++n)
        if (const CDataPointDoc* dp = m_DataPoints.Lookup(n); dp && dp->m_pLaserPath)
            foci = std::max<int>(foci, dp->m_pLaserPath->GetLastNumber());
    return foci;
}

bool CRunDoc::PathTableFits(const char* operation, CString& refusal) const
{
    // Every focus column takes at least " 0.0" in every line: a path that claims many foci while
    // holding none would otherwise make a small run a table of gigabytes.
    const int foci = PathTableFoci();
    uint64_t lines = 1;
    for (int n = 1; n <= m_DataPointCount; ++n)
        if (m_DataPoints.Lookup(n)) ++lines;
    // A run with 99 data points has 100 lines, counting the header. With 1000 foci that makes 100
    // * 7 * 4 * 1000 = 2,800,000 bytes at least.
    const uint64_t leastBytes = lines * 7 * 4 * static_cast<uint64_t>(foci);
    if (leastBytes <= kMaxPathTableBytes) return true;
    const CString& opened = GetPathName();
    // The run is named by its opened path, else by the run file in its directory, else by its
    // title.
    const CString run = !opened.empty() ? opened : !m_RunDirectory.empty() ? GetRunFileName(m_RunDirectory) : GetTitle();
    refusal = Format("CRunDoc::%s: %s: the laser paths claim %d laser foci; the table of %llu lines would take "
                     "more than %llu MB",
                     operation, run.c_str(), foci, static_cast<unsigned long long>(lines),
                     static_cast<unsigned long long>(kMaxPathTableBytes / 1048576));
    return false;
}

// Passes a header line, then one line per existing data point, to write. Every line carries the
// same number of focus groups with seven values each, so the columns line up down the table.
void CRunDoc::WritePathTable(const TextSink& write) const
{
    const int foci = PathTableFoci();
    CString line = "PictureNr Time BeamOn";
    for (unsigned k = 1; k <= static_cast<unsigned>(foci); ++k)
        line += Format(" X%u Y%u l%u C%u A%u ASX%u ASY%u", k, k, k, k, k, k, k);
    write(line + kLineEnd);

    for (int n = 1; n <= m_DataPointCount; ++n) {
        const CDataPointDoc* dp = m_DataPoints.Lookup(n);
        if (!dp) continue;
        const CBeamPath* path = dp->m_pLaserPath.get();
        // Elapsed time goes out as whole seconds cast to int. BeamOn is 0 when the data point has
        // no path.
        line = Format("%i %i %i ", dp->m_Number, static_cast<int>(dp->m_Elapsed.GetTotalSeconds()),
                      path && path->m_BeamOn ? 1 : 0);
        for (int k = 1; k <= foci; ++k) {
            // A focus the path lacks, or every focus when there is no path, becomes seven zeros,
            // which keeps the column count fixed.
            const CBeamStop* stop = path ? path->FindByNumber(static_cast<int16_t>(k)) : nullptr;
            if (!stop) {
                line += " 0.0 0.0 0.0 0.0 0.0 0.0 0.0";
                continue;
            }
            // Positions in nm become micrometres, areas in nm^2 square micrometres.
            line += Format(" %3.3f %3.3f %3.3f %3.3f %3.3f %3.3f %3.3f", stop->m_Position.x * 0.001,
                           stop->m_Position.y * 0.001, stop->m_AuxInt * 0.001, stop->m_AuxB * 0.000001,
                           stop->m_AuxA * 0.000001, stop->m_Aux.x * 0.001, stop->m_Aux.y * 0.001);
        }
        write(line + kLineEnd);
    }
}

// Collects into one string the same lines that WritePathTable streams to a file.
CString CRunDoc::BuildPathTable() const
{
    CString table;
    WritePathTable([&table](const CString& line) { table += line; });
    return table;
}

void CRunDoc::ShowText(const std::function<CString()>& buildText)
{
    // With neither shown the comments are; the text is built after that decision.
    if (!m_CommentsVisible && !m_MessagesVisible) m_CommentsVisible = true;
    const CString text = buildText();
    // Selecting all and replacing the selection swaps the whole content of the view.
    if (CEditView* view = GetTextView()) {
        view->SetSel(0, -1);
        view->ReplaceSel(text);
    }
}

void CRunDoc::ShowCommentText()
{
    ShowText([this] { return BuildCommentText(m_CommentsVisible, m_MessagesVisible); });
}

// Clearing the flag first makes the toggle in OnViewComment always end with comments shown.
void CRunDoc::ShowComments()
{
    m_CommentsVisible = false;
    OnViewComment();
}

void CRunDoc::ShowMessages()
{
    m_MessagesVisible = false;
    OnViewMessage();
}

// Suppose messages are hidden and comments are shown. Unchecking comments leaves both off, and
// ShowText turns comments back on, so the text never goes empty.
void CRunDoc::OnViewComment()
{
    m_CommentsVisible = !m_CommentsVisible;
    ShowCommentText();
}

void CRunDoc::OnUpdateViewComment(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_CommentsVisible ? 1 : 0);
}

// Suppose comments are hidden and messages are shown. Unchecking messages leaves both off, so
// ShowText switches the view to comments.
void CRunDoc::OnViewMessage()
{
    m_MessagesVisible = !m_MessagesVisible;
    ShowCommentText();
}

void CRunDoc::OnUpdateViewMessage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_MessagesVisible ? 1 : 0);
}

// Reports the written path only on success. ExportPath has already shown any refusal or failure.
void CRunDoc::OnExportLaserPath()
{
    const CString file = ExportPath();
    if (!file.empty()) ShowInMessagePane("Laser path table written to " + file);
}

void CRunDoc::OnExportComment()
{
    const CString file = ExportComment();
    if (!file.empty()) ShowInMessagePane("Comments written to " + file);
}

// The size check runs before any text is built, so an oversized table is refused rather than
// assembled in memory.
void CRunDoc::OnViewLaserPath()
{
    CString refusal;
    if (!PathTableFits("ViewLaserPath", refusal)) {
        AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ShowText([this] { return BuildPathTable(); });
}

void CRunDoc::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(true);
}

// AtomicFileWriter takes the pieces that writeText streams, and only Commit makes the file final.
// Returns the full path on success. Returns empty when there is no run directory, which is not
// reported, or when opening, writing or committing fails, which is reported.
CString CRunDoc::WriteTextFile(const char* operation, const char* name, const std::function<void(const TextSink&)>& writeText)
{
    const CString directory = GetRunDirectory(true);
    if (directory.empty()) return CString();
    // The text has its CR LF line ends already: it is written byte for byte, as it is made.
    const CString path = directory + name;
    CString reason;
    AtomicFileWriter file;
    bool written = file.Open(path, &reason);
    if (written) {
        writeText([&file](const CString& text) { file.Write(text.data(), text.size()); });
        written = file.Commit(&reason);
    }
    if (!written) AfxReportFileError("CRunDoc", operation, path, reason);
    UpdateTitle();
    return written ? path : CString();
}

// The size check comes before WriteTextFile, so a refused table opens no file at all.
CString CRunDoc::ExportPath()
{
    CString refusal;
    if (!PathTableFits("ExportPath", refusal)) {
        AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
        return CString();
    }
    return WriteTextFile("ExportPath", "Path.txt", [this](const TextSink& write) { WritePathTable(write); });
}

// Comment.txt always holds both comments and messages, whatever the text view currently shows.
CString CRunDoc::ExportComment()
{
    return WriteTextFile("ExportComment", "Comment.txt",
                         [this](const TextSink& write) { write(BuildCommentText(true, true)); });
}
