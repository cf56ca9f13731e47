/*
 * Checks CQtHost's progress dialog. BeginProgress and StepProgress show a QProgressDialog with the
 * given label, maximum and value. A press of its Cancel button makes the next StepProgress return
 * false. EndProgress removes the dialog, and stepping with no dialog shown returns true.
 */
#include "qt/QtHost.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The dialog is found among the top-level widgets; null means none is shown.
QProgressDialog* ProgressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget)) return dialog;
    return nullptr;
}

TEST(QtHostProgress, CancelButtonStopsTheWorkAndTheDialogGoesWithTheEnd)
{
    CQtHost host;
    host.BeginProgress("Exporting pictures as TIFF", 5);
    EXPECT_TRUE(host.StepProgress(1));
    QProgressDialog* dialog = ProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelText(), "Exporting pictures as TIFF");
    EXPECT_EQ(dialog->maximum(), 5);
    EXPECT_EQ(dialog->value(), 1);

    QPushButton* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    cancel->click();
    EXPECT_FALSE(host.StepProgress(2));
    host.EndProgress();
    EXPECT_EQ(ProgressDialog(), nullptr);
    // Without a progress shown, work goes on.
    EXPECT_TRUE(host.StepProgress(3));
}

}  // namespace
