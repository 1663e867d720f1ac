#include "app/start/ImportServerDataForm.h"
#include "app/start/Login.h"
#include "core/ServiceSettings.h"
#include "server/sync/FileExchange.h"
#include "server/sync/Ptp.h"
#include "server/sync/ServerInfo.h"
#include "support/app/AppTest.h"
#include "support/server/FileExchangePeer.h"
#include "touch/Touch.h"

namespace {

class ImportServerData : public AppTest
{
protected:
    ImportServerData()
    {
        SetServiceSetting("UtilityHost", peer.LoginHost());
        SetServiceSetting("TrustedCertificates", certificate.CertificateFile);
    }

    // The demo company's cards wait on the service, and this company has lost its delegates.
    void Publish()
    {
        TPtpSubScribtionInfo exchange(session);
        ASSERT_TRUE(exchange.CheckPtpSubScribtion(peer.User, peer.Password));
        TDC_ExportServerInfo exporter(session);
        ASSERT_TRUE(exporter.ServerInfoToInternet(TDC_ExportServerInfo::TblisttoString(exporter.GetServerTablesList()),
                                                  exchange));
        Db.Execute("delete from delegate");
        ASSERT_FALSE(HasDelegates(app));
    }

    void Enter(QDialog& form, const QString& user, const QString& password)
    {
        Ui::Fill(Ui::Find<TQVEdit>(form, "edtUserName"), user);
        Ui::Fill(Ui::Find<TQVEdit>(form, "edtPassword"), password);
    }

    const TestCertificate certificate;
    FileExchangePeer peer{0, certificate};
};

TEST_F(ImportServerData, TheCardsOfAnotherSiteLetTheDelegateLogIn)
{
    Publish();
    AnswerNextDialog([&](QDialog& form) {
        Ui::Screenshot(form, "import-server-data");
        Enter(form, "", "x");
        AnswerNextDialog(Ui::Message(session.Text(9907_tag)));
        Ui::Tap(form, "btnImport");
        EXPECT_TRUE(peer.Functions().count("authenticate") == 1);

        Enter(form, peer.User, "wrong");
        AnswerNextDialog(Ui::Message("The account is not known."));
        Ui::Tap(form, "btnImport");
        EXPECT_TRUE(form.isVisible());

        form.reject();  // the close box
        EXPECT_TRUE(form.isVisible());
        Enter(form, peer.User, peer.Password);
        Ui::Tap(form, "btnImport");
    });
    EXPECT_TRUE(ShowImportServerDataDialog(app));

    EXPECT_TRUE(HasDelegates(app));
    EXPECT_TRUE(peer.Files().isEmpty());
    EXPECT_EQ(session.Ptp->Uname, peer.User);
    EXPECT_EQ(LoginUser(app, Demo::DelegateLogin, DelegatePassword).Outcome, LoginOutcome::LoggedIn);
}

TEST_F(ImportServerData, CancellingTheChoiceOfFilesLeavesThemWaiting)
{
    Publish();
    peer.Put(peer.Files()[0]);
    UseEnglish();
    AnswerNextDialog([&](QDialog& form) {
        Ui::Screenshot(form, "import-server-data-en");
        Enter(form, peer.User, peer.Password);
        AnswerNextDialog(Ui::Cancel());
        Ui::Tap(form, "btnImport");
        Ui::Tap(form, "BtnCancel");
    });
    EXPECT_FALSE(ShowImportServerDataDialog(app));
    EXPECT_EQ(peer.Files().size(), 2);
    EXPECT_FALSE(HasDelegates(app));
}

// A device whose settings do not name the utility host is told which setting is missing.
TEST_F(ImportServerData, WithoutTheUtilityHostTheMessageNamesTheSetting)
{
    SetServiceSetting("UtilityHost", "");
    AnswerNextDialog([&](QDialog& form) {
        Enter(form, peer.User, peer.Password);
        AnswerNextDialog(Ui::Message("The setting UtilityHost in [Services] of"));
        Ui::Tap(form, "btnImport");
        EXPECT_TRUE(peer.Functions().isEmpty());
        Ui::Tap(form, "BtnCancel");
    });
    EXPECT_FALSE(ShowImportServerDataDialog(app));
}

}  // namespace
