#pragma once

// A borderless drop-down window that opens under a point of its owner and closes when the user turns elsewhere.

#include <QFrame>

class QSizeGrip;

class TQorvanPopupForm : public QFrame
{
    Q_OBJECT

public:
    explicit TQorvanPopupForm(QWidget* owner = nullptr);

    // Opens at `popupPosition`, or with its bottom at `topPos` when there is no room below. Both are screen
    // coordinates. The owner form's window becomes the popup's Qt parent.
    void ShowDropdown(QWidget* ownerForm, QPoint popupPosition, int topPos);
    void CloseUp();
    bool DroppedDown() const { return isVisible(); }

    bool Resizable() const;
    void SetResizable(bool resizable);

signals:
    void OnCloseUp();

protected:
    virtual void DoCloseUp();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Cleared by a popup before it opens a dialog of its own.
    bool AllowCloseOnDeActive = true;

private:
    void UserTurnedAway();

    QSizeGrip* FGrip;
};
