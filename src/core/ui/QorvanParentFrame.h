#pragma once

// A frame that takes another control's place, holds that control inside itself, and can show it full screen.

#include <QDialog>
#include <QFrame>
#include <QPointer>

#include <functional>

class TQorvanFullScreenFrm : public QDialog
{
public:
    explicit TQorvanFullScreenFrm(QWidget* originForm);

    QPointer<QWidget> OrginForm;
};

class Tfram_Parent : public QFrame
{
    Q_OBJECT

public:
    explicit Tfram_Parent(QWidget* owner = nullptr);
    ~Tfram_Parent() override;

    void SwapParent(QWidget* childControl);
    // Gives the control its place back. The frame is left without a parent: the caller deletes it.
    virtual void RestoreParent();

    bool FullScreen() const { return FFullScreenForm; }
    // Switching it on returns only when the full-screen form has closed.
    void SetFullScreen(bool on);

protected:
    // Puts FChildControl into the frame's own layout.
    virtual void AdoptChildControl() = 0;

    QPointer<QWidget> FChildControl;

private:
    void ShowFullScreen();

    QWidget* HoldParent = nullptr;
    QMetaObject::Connection FParentWatch;
    QPointer<TQorvanFullScreenFrm> FFullScreenForm;
};

// Makes a frame of one subclass; each subclass offers its static CreateFrameClass for this.
using Tfram_ParentClass = std::function<Tfram_Parent*(QWidget* owner)>;
