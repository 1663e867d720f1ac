#include "core/AccProcs.h"
#include "core/QorvanApp.h"
#include "core/QorvanGlobalProcs.h"
#include "core/ui/QorvanFrame.h"
#include "support/ui/UiTest.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {

TEST(WidgetHooks, WithoutAHostAMessageBoxAsks)
{
    RunOnceAfter(
        0, [] { qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(QMessageBox::No)->click(); });
    EXPECT_EQ(TAccProcs::message_disp(MessageKind::Confirmation, 2, "Sure?"), ModalResult::No);
}

TEST(WidgetHooks, TheHostsLookupFrameFillsItsParent)
{
    TQorvanAccApplication host;
    host.GetFindFrame = [](QWidget* owner, const FindRequest&, const TProc&) { return new TQorvanFrame(owner); };
    QWidget parent;
    TQorvanFrame* frame = nullptr;
    host.CreateFindFrame(frame, &parent, {}, "Client");
    Ui::Show(parent, {300, 40});

    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Caption(), "Client");
    EXPECT_EQ(frame->geometry(), parent.rect());
}

}  // namespace
