/*
 * Builds and drives the main window's commands. Action makes and caches one QAction per command
 * id, and the menu bar and accelerators share those actions. Triggering an action runs Execute
 * along the frame given to SetFrame. UpdateStates pulls each cached action's state from that frame
 * when a menu opens, after each command and after the recent file list is rebuilt. FillPopup alone
 * makes throwaway actions for context menus.
 */
#include "qt/QtCommands.h"

#include "framework/WinApp.h"
#include "qt/QtIcons.h"
#include "qt/QtText.h"

#include <QFileInfo>
#include <QKeySequence>

namespace {

// Recent file entries show long paths shortened in the middle.
QString RecentFileText(size_t index, const CString& path)
{
    // Example: an 80-character path ending in "scan.tif" keeps its first 60 - 8 - 4 = 48
    // characters, then ".../scan.tif", 60 in all. Very long file names still keep 10 leading
    // characters.
    QString text = PathToQString(path);
    constexpr int kMaxLength = 60;
    if (text.size() > kMaxLength) {
        const QString name = QFileInfo(text).fileName();
        const int keep = std::max<int>(kMaxLength - static_cast<int>(name.size()) - 4, 10);
        text = text.left(keep) + "..." + QString("/") + name;
    }
    // The number becomes the mnemonic, and ampersands in the path are doubled so they show as
    // text.
    return QString("&%1 %2").arg(index + 1).arg(text.replace("&", "&&"));
}

}  // namespace

QtCommands::QtCommands(QWidget* owner, UINT resourceId) : m_pOwner(owner), m_nResourceId(resourceId)
{
}

QString QtCommands::MenuText(const CString& text)
{
    // Without a tab the whole text is kept.
    return ToQString(text.substr(0, text.find('\t')));
}

void QtCommands::ApplyState(QAction* action, const CCmdUI& state)
{
    action->setEnabled(state.m_bEnabled);
    // A negative m_nCheck means the command has no check state; otherwise nonzero is checked.
    action->setCheckable(state.m_nCheck >= 0);
    if (state.m_nCheck >= 0) action->setChecked(state.m_nCheck != 0);
    if (state.m_bTextSet) action->setText(MenuText(state.m_strText));
}

QAction* QtCommands::Action(UINT id)
{
    auto it = m_Actions.find(id);
    // Each id has one action, so the menu entry and its shortcut always share enabled and checked
    // state.
    if (it != m_Actions.end()) return it->second;

    auto* action = new QAction(m_pOwner);
    const CString resource = AfxLoadString(id);
    const CString tip = CommandToolTip(resource);
    // The label is the tool tip, or the prompt when there is none.
    action->setText(ToQString(tip.empty() ? CommandPrompt(resource) : tip));
    if (!tip.empty()) action->setToolTip(ToQString(tip));
    action->setStatusTip(ToQString(CommandPrompt(resource)));
    action->setWhatsThis(action->statusTip());  // what context help shows for the command
    action->setIcon(CommandIcon(id));
    action->setIconVisibleInMenu(false);
    if (const AcceleratorTable* keys = AfxFindAccelerators(m_nResourceId))
        for (const Accelerator& key : keys->entries)
            if (key.command == id) action->setShortcut(QKeySequence::fromString(ToQString(key.key), QKeySequence::PortableText));
    QObject::connect(action, &QAction::triggered, action, [this, id] { Execute(id); });
    m_pOwner->addAction(action);  // shortcuts work whatever shows the action
    m_Actions.emplace(id, action);
    return action;
}

void QtCommands::BuildMenuBar(QMenuBar* bar)
{
    const MenuResource* menu = AfxFindMenu(m_nResourceId);
    if (!menu) return;
    for (const MenuItem& item : menu->items) {
        // Only pop-ups are taken at the top level; plain commands there get no menu entry.
        if (!item.IsPopup()) continue;
        QMenu* popup = bar->addMenu(MenuText(item.text));
        AddItems(popup, item.items);
    }
    // Every command of the accelerator table works, also one without a menu entry.
    if (const AcceleratorTable* keys = AfxFindAccelerators(m_nResourceId))
        for (const Accelerator& key : keys->entries) Action(key.command);
}

void QtCommands::AddItems(QMenu* menu, const std::vector<MenuItem>& items)
{
    // Every menu and submenu refreshes the states as it opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { UpdateStates(); });
    for (const MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            AddItems(menu->addMenu(MenuText(item.text)), item.items);
        } else if (item.id == ID_FILE_MRU_FILE1) {
            // The recent file list takes this entry's place whenever the menu opens.
            m_pRecentMenu = menu;
            m_strRecentText = item.text;
            m_pRecentAnchor = menu->addSeparator();
            m_pRecentAnchor->setVisible(false);
            QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { RefreshRecentFiles(); });
            RefreshRecentFiles();
        } else {
            QAction* action = Action(item.id);
            action->setText(MenuText(item.text));
            menu->addAction(action);
            // The window menu is the last menu that holds cascade or tile.
            if (item.id == ID_WINDOW_CASCADE || item.id == ID_WINDOW_TILE_HORZ) m_pWindowMenu = menu;
        }
    }
}

void QtCommands::RefreshRecentFiles()
{
    if (!m_pRecentMenu) return;
    // The old entries leave the menu but stay cached in m_Actions.
    for (QAction* action : m_RecentActions) m_pRecentMenu->removeAction(action);
    m_RecentActions.clear();
    const CWinApp* app = AfxGetApp();
    const std::vector<CString> files = app ? app->GetRecentFileList() : std::vector<CString>();
    if (files.empty()) {
        // With no recent files, the resource's own entry shows under the first id.
        QAction* action = Action(ID_FILE_MRU_FILE1);
        action->setText(MenuText(m_strRecentText));
        m_RecentActions.push_back(action);
    }
    // Ids are counted up from the first; at most ID_FILE_MRU_FILE4 - ID_FILE_MRU_FILE1 + 1 files
    // are listed.
    for (size_t i = 0; i < files.size() && i <= ID_FILE_MRU_FILE4 - ID_FILE_MRU_FILE1; ++i) {
        QAction* action = Action(ID_FILE_MRU_FILE1 + static_cast<UINT>(i));
        action->setText(RecentFileText(i, files[i]));
        action->setStatusTip(PathToQString(files[i]));
        m_RecentActions.push_back(action);
    }
    // Inserting before the hidden anchor keeps the list, in order, where the resource entry stood.
    for (QAction* action : m_RecentActions) m_pRecentMenu->insertAction(m_pRecentAnchor, action);
    UpdateStates();
}

void QtCommands::UpdateStates()
{
    // Without a frame, every action keeps its last state.
    if (!m_pFrame) return;
    for (const auto& [id, action] : m_Actions) ApplyState(action, m_pFrame->QueryCommand(id));
}

void QtCommands::Execute(UINT id)
{
    CFrameWnd* frame = m_pFrame;
    // A shortcut may come before the states caught up: a disabled command does not run.
    if (!frame || !frame->QueryCommand(id).m_bEnabled) {
        UpdateStates();
        return;
    }
    frame->OnCmdMsg(id);
    UpdateStates();  // nothing when the command closed the frame
}

void QtCommands::FillPopup(QMenu* menu, const std::vector<MenuItem>& items, CFrameWnd* frame)
{
    for (const MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            FillPopup(menu->addMenu(MenuText(item.text)), item.items, frame);
        } else {
            QAction* action = menu->addAction(MenuText(item.text));
            // The caller runs the chosen command from this id. Without a frame, each entry takes
            // the default state of a fresh CCmdUI.
            action->setData(item.id);
            action->setStatusTip(ToQString(CommandPrompt(AfxLoadString(item.id))));
            ApplyState(action, frame ? frame->QueryCommand(item.id) : CCmdUI(item.id));
        }
    }
}
