#include "app/settings/AboutForm.h"

#include "app/DataModule.h"
#include "app/shared/Logo.h"
#include "platform/FileVersion.h"
#include "touch/Touch.h"

TfrmAbout::TfrmAbout(const TDataModule1& app)
{
    SetFloating({420, 0});
    auto* version =
        Named("lblVersion", new TQVPanel(GetFileVersionStr(QApplication::applicationFilePath()), Styles::Hint()));
    version->SetAlignment(Qt::AlignHCenter);
    setLayout(Padded(Column({Logo(112), version}), 32));

    const AppSettings& settings = app.Settings;
    for (const auto& [text, icon] : {std::pair<QString, QString>(settings.SupportPhone, "phone"),
                                     {settings.SupportMail, "email"},
                                     {settings.SupportSite, "language"},
                                     {settings.SupportAddress, "place"}}) {
        if (text.isEmpty())
            continue;
        auto* line = new TQVPanel(text);
        line->SetICon(icon);
        line->SetWordWrap(true);
        layout()->addWidget(line);
    }
}

bool TfrmAbout::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::MouseButtonRelease)
        close();
    return TQVForm::event(event);
}

void ShowAbout(const TDataModule1& app)
{
    auto* about = new TfrmAbout(app);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
    about->activateWindow();
}
