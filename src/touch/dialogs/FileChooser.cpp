#include "touch/dialogs/FileChooser.h"

#include "touch/Containers.h"
#include "touch/Layout.h"
#include "touch/QVButton.h"
#include "touch/QVForm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>

namespace {

constexpr int ListIconSize = 32;
constexpr int SideBarWidth = 200;

// Rows as high as a finger.
class TouchRows : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index).expandedTo({0, Look::TouchTarget});
    }
};

// Its accept checks what was typed before it closes, and the form hands its own accept on to it.
class FileDialog : public QFileDialog
{
public:
    using QFileDialog::accept;
    using QFileDialog::QFileDialog;
};

class TFFileChooser : public TQVForm
{
public:
    TFFileChooser(const QString& title, const QString& start, QFileDialog::FileMode mode, const QString& filter);

    std::optional<QString> Choose();
    void accept() override { FFiles->accept(); }

private:
    void FitForFingers();

    FileDialog* FFiles;
};

TFFileChooser::TFFileChooser(const QString& title, const QString& start, QFileDialog::FileMode mode,
                             const QString& filter)
    : FFiles(Named("FileDialog", new FileDialog(this)))
{
    setObjectName("frmFileChooser");
    // Inside the form, and not a window of its own.
    FFiles->setWindowFlags(Qt::Widget);
    FFiles->setOption(QFileDialog::DontUseNativeDialog);
    FFiles->setFileMode(mode);
    FFiles->setOption(QFileDialog::ShowDirsOnly, mode == QFileDialog::Directory);
    if (!filter.isEmpty())
        FFiles->setNameFilter(filter);
    FFiles->setDirectory(start);
    FitForFingers();

    auto* bar = Named("ToolBar", new TQVToolBar(title));
    connect(bar->AddLeadingButton("BtnCancel", "close"), &TQVButton::OnClick, this, &QDialog::reject);
    setLayout(Column({bar, Grow(Padded(Column({FFiles}, 0), Look::Gap))}, 0));
    connect(FFiles, &QDialog::accepted, this, [this] { TQVForm::done(Accepted); });
    connect(FFiles, &QDialog::rejected, this, &QDialog::reject);
}

void TFFileChooser::FitForFingers()
{
    for (QAbstractButton* button : FFiles->findChildren<QAbstractButton*>()) {
        button->setMinimumHeight(Look::TouchTarget);
        if (auto* tool = qobject_cast<QToolButton*>(button)) {
            tool->setMinimumWidth(Look::TouchTarget);
            tool->setIconSize({Look::IconSize, Look::IconSize});
        }
    }
    for (QComboBox* box : FFiles->findChildren<QComboBox*>())
        box->setMinimumHeight(Look::TouchTarget);
    for (QLineEdit* edit : FFiles->findChildren<QLineEdit*>())
        edit->setMinimumHeight(Look::TouchTarget);
    for (const char* name : {"treeView", "listView", "sidebar"}) {
        if (auto* view = FFiles->findChild<QAbstractItemView*>(name)) {
            view->setItemDelegate(new TouchRows(view));
            view->setIconSize({ListIconSize, ListIconSize});
            Look::EnableKineticScrolling(view);
        }
    }
    if (auto* sidebar = FFiles->findChild<QWidget*>("sidebar"))
        sidebar->setMinimumWidth(SideBarWidth);
    // The name and the time of the last change tell a backup; its size and type do not.
    FFiles->setViewMode(QFileDialog::Detail);
    if (auto* tree = FFiles->findChild<QTreeView*>("treeView")) {
        tree->setColumnHidden(1, true);
        tree->setColumnHidden(2, true);
        tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

std::optional<QString> TFFileChooser::Choose()
{
    if (!ShowModal())
        return std::nullopt;
    const QString chosen = FFiles->selectedFiles().value(0);
    return chosen.isEmpty() ? std::nullopt : std::optional(chosen);
}

}  // namespace

std::optional<QString> ChooseFolder(const QString& title, const QString& start)
{
    return TFFileChooser(title, start, QFileDialog::Directory, {}).Choose();
}

std::optional<QString> ChooseFile(const QString& title, const QString& start, const QString& filter)
{
    return TFFileChooser(title, start, QFileDialog::ExistingFile, filter).Choose();
}
