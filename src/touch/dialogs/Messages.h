#pragma once

// The modal message. A warning and a confirmation offer Cancel; all answer true for OK.

#include "touch/dialogs/QVDialog.h"

enum class DialogKind
{
    Error,
    Warning,
    Information,
    Confirmation
};

class TFDialog : public TQVDialog
{
    Q_OBJECT

public:
    TFDialog(DialogKind kind, const QString& text);

    static void SetStyle(const DialogStyle& style) { Shared = style; }
    static DialogStyle Shared;

    const DialogKind Kind;
    const QString Text;
};

bool ShowDialogMsg(DialogKind kind, const QString& text);
inline bool ShowErrorDialog(const QString& text)
{
    return ShowDialogMsg(DialogKind::Error, text);
}
inline bool ShowInfoDialog(const QString& text)
{
    return ShowDialogMsg(DialogKind::Information, text);
}
inline bool ShowConfirmDialog(const QString& text)
{
    return ShowDialogMsg(DialogKind::Confirmation, text);
}
