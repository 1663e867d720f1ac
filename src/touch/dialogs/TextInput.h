#pragma once

// The modal input of one line of text. An empty text is an answer too.

#include "touch/dialogs/QVDialog.h"

class TQVEdit;
class TQVStyle;

struct TextInputOptions
{
    QString Default;
    bool Password = false;
};

class TFInputText : public TQVDialog
{
    Q_OBJECT

public:
    TFInputText(const QString& title, const TextInputOptions& options);

    QString Text() const;

    static DialogStyle Shared;
    // The style of the edit. Its TouchKeyBoard says whether the on-screen keyboard opens with the dialog.
    static TQVStyle& EditStyle();

protected:
    QRect FloatingBounds(QSize size, const QRect& area) const override;
    void showEvent(QShowEvent* event) override;

private:
    TQVEdit* FEdit;
};

// The text, or nothing when cancelled.
std::optional<QString> InputTextDialog(const QString& title, const TextInputOptions& options = {});
