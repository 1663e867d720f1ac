// The pages on the screen, with the choice of printer.
#pragma once

#include "core/Tag.h"

#include <QDialog>
#include <functional>

class Document;

class PreviewDialog : public QDialog
{
public:
    struct Actions
    {
        QString Title;
        std::function<QString(Tag)> Text;
        QStringList Printers;
        QString Printer;
        // Each answers what to tell the user, and raises on a failure. An action that is not allowed is left out.
        std::function<QString(const QString& printer)> Print;
        std::function<QString()> Export;
    };

    PreviewDialog(const Document& document, const Actions& actions);
};
