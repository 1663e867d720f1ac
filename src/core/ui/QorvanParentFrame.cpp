#include "core/ui/QorvanParentFrame.h"

#include "core/ui/Look.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The newcomer takes the holder's place in a layout, in a splitter or at plain coordinates. The holder is left hidden.
void TakePlace(QWidget& newcomer, QWidget& holder)
{
    QWidget* parent = holder.parentWidget();
    const QRect bounds = holder.geometry();
    const bool hidden = holder.isHidden() && (!parent || holder.testAttribute(Qt::WA_WState_ExplicitShowHide));

    if (auto* splitter = qobject_cast<QSplitter*>(parent)) {
        newcomer.setParent(nullptr);
        splitter->replaceWidget(splitter->indexOf(&holder), &newcomer);
    } else {
        newcomer.setParent(parent);
        if (parent && parent->layout())
            delete parent->layout()->replaceWidget(&holder, &newcomer);
    }
    holder.hide();
    newcomer.setGeometry(bounds);
    newcomer.setHidden(hidden);
}

}  // namespace

TQorvanFullScreenFrm::TQorvanFullScreenFrm(QWidget* originForm)
    : QDialog(originForm, Qt::Dialog | Qt::FramelessWindowHint), OrginForm(originForm)
{
    setWindowState(Qt::WindowMaximized);
    (new QVBoxLayout(this))->setContentsMargins({});
}

Tfram_Parent::Tfram_Parent(QWidget* owner) : QFrame(owner)
{
    setLayoutDirection(Qt::RightToLeft);
    resize(320, 240);
}

Tfram_Parent::~Tfram_Parent()
{
    if (HoldParent && FChildControl)
        TakePlace(*FChildControl, *this);
}

void Tfram_Parent::SwapParent(QWidget* childControl)
{
    if (!childControl || childControl == FChildControl)
        return;
    Tfram_Parent::RestoreParent();

    FChildControl = childControl;
    HoldParent = childControl->parentWidget();
    // A QPointer would still be set while the dying parent deletes its children.
    if (HoldParent)
        FParentWatch = connect(HoldParent, &QObject::destroyed, this, [this] { HoldParent = nullptr; });

    setLayoutDirection(childControl->layoutDirection());
    setSizePolicy(childControl->sizePolicy());
    TakePlace(*this, *childControl);
    childControl->setParent(this);
    AdoptChildControl();
    childControl->show();
}

void Tfram_Parent::RestoreParent()
{
    if (!FChildControl)
        return;
    TakePlace(*FChildControl, *this);
    setParent(nullptr);
    disconnect(FParentWatch);
    FChildControl = nullptr;
    HoldParent = nullptr;
}

void Tfram_Parent::SetFullScreen(bool on)
{
    if (on && !FullScreen())
        ShowFullScreen();
    else if (!on && FullScreen())
        FFullScreenForm->reject();
}

void Tfram_Parent::ShowFullScreen()
{
    QWidget placeholder;
    TakePlace(placeholder, *this);

    TQorvanFullScreenFrm form(Look::FrontWindow());
    FFullScreenForm = &form;
    form.setLayoutDirection(layoutDirection());
    form.layout()->addWidget(this);
    show();
    form.exec();

    // Losing the focus makes the control finish an edit that is under way.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    TakePlace(*this, placeholder);
}
