#include "server/sync/FileExchange.h"

#include "core/ServiceSettings.h"
#include "platform/Files.h"
#include "server/proxies/FileExchangeProxy.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

constexpr int LoginVersion = 3;
constexpr qint64 MinutesPerDay = 1440;

QString Md5(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

QString Extension(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName.trimmed()).suffix();
    return suffix.isEmpty() ? QString() : '.' + suffix.toUpper();
}

// The members of a service's XML reply.
struct XmlReply
{
    explicit XmlReply(const QString& text)
    {
        QXmlStreamReader xml(text);
        TPtpFile* item = nullptr;
        while (!xml.atEnd()) {
            if (!xml.readNextStartElement())
                continue;
            const QStringView name = xml.name();
            if (name == u"item") {
                Items.append(TPtpFile{});
                item = &Items.last();
            } else if (name == u"message_type") {
                Type = xml.readElementText().trimmed();
            } else if (name == u"message_text") {
                Text = xml.readElementText().trimmed();
            } else if (item) {
                const QString value = xml.readElementText().trimmed();
                if (name == u"name")
                    item->PtpFileName = value;
                else if (name == u"guide")
                    item->PtpFielGuid = value;
                else if (name == u"fileguide")
                    item->PtpFilePath = value;
                else if (name == u"md5")
                    item->PtpFileMD5 = value;
                else if (name == u"from_br")
                    item->PtpFileSender = value;
                else if (name == u"udate")
                    item->PtpFileUplodedDate = value;
            }
        }
        Whole = !xml.hasError();
    }

    bool Whole = false;
    QString Type;
    QString Text;
    TPtpFileList Items;
};

QJsonObject JsonReply(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

bool Succeeded(const QJsonObject& reply)
{
    return reply["result"].toString() == u"success";
}

}  // namespace

bool TPtpFunctions::Downloadfile(const PtpDownload& download, PtpDownloaded& result)
{
    Tu_session& session = FPTP.Session();
    result = {};
    return WhileOnline(session, [&] {
        TPtpFileList listed;
        if (!Listfile(download.File_Destionation, download.FileType, download.FileExtention, false, listed))
            return false;
        result.FileCount = int(listed.size());
        if (listed.isEmpty()) {
            if (download.RaiseExceptionWhenNOFiles)
                session.Refuse(1453, 4541_tag);
            return false;
        }
        const int chosen = listed.size() == 1 || !download.ShowFileList ? 0 : download.ShowFileList(listed);
        if (chosen < 0 || chosen >= listed.size())
            return false;

        const TPtpFile& file = listed[chosen];
        std::optional<QByteArray> content = Fetch(file, download.Progress);
        if (!content)
            return false;
        if (Md5(*content) != file.PtpFileMD5.toLower()) {
            session.Functions->AddException("cannt download the file md5 not match");
            return false;
        }
        result.Content = std::move(*content);
        result.File = file;
        return !download.AutoDelFile || DeletePTPfile(file);
    });
}

// Kind 0: the form endpoint.

QString TPtpPHPFunctions::Post(const tphpfucparams& params, const TransferProgress& progress)
{
    QStringList reply;
    RunPhpFunction(FPTP.Session(),
                   {.Address = FPTP.PtpServerUrl(), .Params = &params, .Check = ReplyCheck::Xml, .Progress = progress},
                   reply);
    return reply.join("\n");
}

bool TPtpPHPFunctions::Uploadfile(const PtpUpload& upload)
{
    return WhileOnline(FPTP.Session(), [&] {
        const QTemporaryDir folder(QDir(FPTP.Session().Ptp->GetPtpTempDir()).filePath("upload-XXXXXX"));
        if (!folder.isValid())
            throw Exception(folder.errorString());
        const QString path = QDir(folder.path()).filePath(QFileInfo(upload.FileName.trimmed()).fileName());
        ReplaceFile(path, upload.Content);

        tphpfucparams params;
        params.AddParam("function", "up");
        params.AddParam("token", FPTP.PtpToken());
        params.AddParam("from", upload.FileSender);
        params.AddParam("to", upload.destinationList.join(u','));
        params.AddParam("file_type", upload.SubFolerName.trimmed());
        params.AddParam("file1", path, true);
        params.AddParam("extrainfo", upload.AExtrainfo);
        params.AddParam("MD5val", Md5(upload.Content));
        params.AddParam("ext", Extension(upload.FileName));
        params.AddParam("execute", upload.IsExecutableFile ? "doit" : "");
        const XmlReply reply(Post(params, upload.Progress));
        if (reply.Type != u"1")
            FPTP.Session().Refuse(1451, reply.Text);
        return true;
    });
}

bool TPtpPHPFunctions::Listfile(const QString& destination, const QString& fileType, const QString& extension,
                                bool olderFirst, TPtpFileList& list)
{
    list.clear();
    tphpfucparams params;
    params.AddParam("function", "getfilelist");
    params.AddParam("token", FPTP.PtpToken());
    params.AddParam("br", destination);
    params.AddParam("f_type", fileType);
    params.AddParam("f_ext", extension);
    params.AddParam("order", olderFirst ? "desc" : "");
    const XmlReply reply(Post(params));
    if (reply.Type != u"1")
        FPTP.Session().Refuse(1451, reply.Text);
    list = reply.Items;
    return true;
}

std::optional<QByteArray> TPtpPHPFunctions::Fetch(const TPtpFile& file, const TransferProgress& progress)
{
    return FetchFile(FPTP.Session(), file.PtpFilePath, progress);
}

bool TPtpPHPFunctions::DeletePTPfile(const TPtpFile& file)
{
    tphpfucparams params;
    params.AddParam("function", "delete");
    params.AddParam("token", FPTP.PtpToken());
    params.AddParam("br", file.PtpFielGuid);
    Post(params);
    return true;
}

bool TPtpPHPFunctions::ClearAccount(const QString& branch, const QString& fileType)
{
    try {
        tphpfucparams params;
        params.AddParam("function", "clear_account");
        params.AddParam("token", FPTP.PtpToken());
        params.AddParam("br", branch);
        params.AddParam("file_type", fileType);
        params.AddParam("ps", FPTP.DayCode());
        Post(params);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TPtpPHPFunctions::CheckQuota()
{
    FPTP.FPtpUsedQuota.clear();
    tphpfucparams params;
    params.AddParam("function", "quota2");
    params.AddParam("quota", FPTP.PtpQuota());
    params.AddParam("token", FPTP.PtpToken());
    const XmlReply reply(Post(params));
    if (reply.Type != u"1")
        FPTP.Session().Refuse(804, reply.Text);
    FPTP.FPtpUsedQuota = reply.Text;
    return true;
}

// Kind 1: the application server.

TPtpDatasnapFunctions::TPtpDatasnapFunctions(TPtpSubScribtionInfo& owner) : TPtpFunctions(owner)
{
    sqlconnection = ConnectToService(ServiceRole::FileExchange, owner.FPtpServerUrl);
    if (!sqlconnection->Connected())
        owner.Session().Refuse(805, QString("Error in connection with PTP Server"));
    ptplayer = std::make_unique<TMereonPTPClient>(*sqlconnection);
}

TPtpDatasnapFunctions::~TPtpDatasnapFunctions()
{
    ptplayer.reset();
}

bool TPtpDatasnapFunctions::Uploadfile(const PtpUpload& upload)
{
    Tu_session& session = FPTP.Session();
    return WhileOnline(session, [&] {
        const DateTime now = Now();
        ptplayer->Timeout = GetTimeout;
        const QJsonObject reply = JsonReply(ptplayer->uploadfile(
            QString::fromLatin1(upload.Content.toBase64()), FPTP.PtpToken(), Md5(upload.Content),
            upload.FileName.trimmed(), Extension(upload.FileName), upload.FileSender, upload.destinationList.join(u','),
            upload.SubFolerName.trimmed(), session.Functions->Date2Str(now) + ' ' + session.Functions->Time2Str(now),
            upload.IsExecutableFile ? 1 : 0));
        if (!Succeeded(reply))
            session.Refuse(1451, reply["value"].toString());
        return true;
    });
}

bool TPtpDatasnapFunctions::Listfile(const QString& destination, const QString& fileType, const QString& extension,
                                     bool olderFirst, TPtpFileList& list)
{
    list.clear();
    const XmlReply reply(
        ptplayer->listfile(FPTP.PtpToken(), destination, fileType, olderFirst ? "desc" : "", extension));
    if (reply.Type != u"Success")
        return false;
    list = reply.Items;
    return true;
}

std::optional<QByteArray> TPtpDatasnapFunctions::Fetch(const TPtpFile& file, const TransferProgress&)
{
    ptplayer->Timeout = GetTimeout;
    const QJsonObject reply = JsonReply(ptplayer->getfile(FPTP.PtpToken(), file.PtpFilePath));
    if (!Succeeded(reply))
        FPTP.Session().Refuse(1451, reply["value"].toString());
    return QByteArray::fromBase64(reply["filebase64"].toString().toLatin1());
}

bool TPtpDatasnapFunctions::DeletePTPfile(const TPtpFile& file)
{
    return Succeeded(JsonReply(ptplayer->delete_file(FPTP.PtpToken(), file.PtpFielGuid)));
}

bool TPtpDatasnapFunctions::ClearAccount(const QString& branch, const QString& fileType)
{
    return Succeeded(JsonReply(ptplayer->cleardata(FPTP.PtpToken(), FPTP.DayCode(), branch, fileType)));
}

bool TPtpDatasnapFunctions::CheckQuota()
{
    FPTP.FPtpUsedQuota.clear();
    const QJsonObject reply = JsonReply(ptplayer->getquota(FPTP.PtpToken(), FPTP.PtpQuota().toInt()));
    if (!Succeeded(reply))
        FPTP.Session().Refuse(804, reply["value"].toString());
    FPTP.FPtpUsedQuota = reply["value"].toVariant().toString();
    return true;
}

// The login.

TPtpSubScribtionInfo::TPtpSubScribtionInfo(Tu_session& session) : FSession(session) {}

TPtpSubScribtionInfo::~TPtpSubScribtionInfo() = default;

void TPtpSubScribtionInfo::Clear()
{
    PtpUName.clear();
    PtpPwd.clear();
    PtpStorBalTb.clear();
    FPtpServerUrl.clear();
    FPtpToken.clear();
    FPtpQuota.clear();
    PtpSubId = 0;
    PtpExp = 0;
    FPtpFunctions.reset();
}

void TPtpSubScribtionInfo::SetPtpServerType(int kind)
{
    FPtpFunctions.reset();
    FPtpServerType = kind;
    if (kind == 0)
        FPtpFunctions = std::make_unique<TPtpPHPFunctions>(*this);
    else if (kind == 1)
        FPtpFunctions = std::make_unique<TPtpDatasnapFunctions>(*this);
}

bool TPtpSubScribtionInfo::CheckPtpSubScribtion(const QString& user, const QString& password)
{
    Clear();
    return WhileOnline(FSession, [&] {
        tphpfucparams params;
        params.AddParam("function", "authenticate");
        params.AddParam("user", user);
        params.AddParam("password", password);
        params.AddParam("ver", QString::number(LoginVersion));
        QStringList lines;
        RunPhpFunction(FSession, {.Address = RequiredServiceSetting("UtilityHost") + PtpLoginPath, .Params = &params},
                       lines);
        const QJsonObject reply = JsonReply(lines.join("").trimmed());
        if (reply["status"].toString() != u"success") {
            const QString reason = reply["errormsg"].toVariant().toString().trimmed();
            if (reason.isEmpty())
                FSession.Refuse(804, 4259_tag);  // not a reply of the login
            FSession.Refuse(804, reason);
        }

        PtpUName = user;
        PtpPwd = password;
        PtpSubId = reply["userid"].toVariant().toInt();
        FPtpServerUrl = reply["servername"].toString().trimmed();
        PtpExp = reply["daystoexpire"].toVariant().toString().trimmed().toInt();
        const DateTime expiry = Today().AddDays(PtpExp);
        if (FSession.Ptp->GetPtpEdate(expiry) != expiry)
            FSession.Ptp->SetPtpEdate(expiry);
        PtpStorBalTb = reply["tblname"].toVariant().toString();
        FPtpToken = reply["token"].toVariant().toString();
        FPtpQuota = reply["quota"].toVariant().toString();
        if (FPtpServerUrl.isEmpty())
            FSession.Refuse(804, 3742_tag);

        SetPtpServerType(reply["servertype"].toVariant().toInt());
        if (!FPtpFunctions)
            FSession.Refuse(804, 4259_tag);
        const bool result = FPtpFunctions->CheckQuota();
        if (result) {
            FLastSubScribtionCheck = Now();
            FLAstPtpUser = user;
            FLAstPtpPWd = password;
        }
        return result;
    });
}

bool TPtpSubScribtionInfo::CheckPtpSubScribtion(bool checkTimeOut)
{
    const QString& user = FSession.Ptp->Uname;
    const QString& password = FSession.Ptp->Pwd;
    if (checkTimeOut && FPtpFunctions && user == FLAstPtpUser && password == FLAstPtpPWd &&
        FLastSubScribtionCheck.MillisecondsTo(Now()) / 60000 < MinutesPerDay)
        return true;
    return CheckPtpSubScribtion(user, password);
}

QString TPtpSubScribtionInfo::GetPtpSubScribtionInfo(const QString& user, const QString& password)
{
    if (!CheckPtpSubScribtion(user, password))
        return {};
    return FSession.Text(4760_tag) + ' ' + QString::number(PtpExp) + ' ' + FSession.Text(570_tag);
}

QString TPtpSubScribtionInfo::PtpServerUrl()
{
    if (FPtpServerUrl.isEmpty())
        CheckPtpSubScribtion(false);
    return FPtpServerUrl;
}

QString TPtpSubScribtionInfo::DayCode() const
{
    return Md5((FPtpToken + u':' + QDate::currentDate().toString(Qt::ISODate)).toUtf8());
}

bool TPtpSubScribtionInfo::DeletePtpFileS(const QString& syncUuid)
{
    if (syncUuid.isEmpty())
        return false;
    try {
        tphpfucparams params;
        params.AddParam("function", "clear_account");
        params.AddParam("token", FPtpToken);
        params.AddParam("br", syncUuid);
        params.AddParam("file_type", "all");
        params.AddParam("ps", DayCode());
        QStringList reply;
        RunPhpFunction(FSession, {.Address = PtpServerUrl(), .Params = &params, .Check = ReplyCheck::Xml}, reply);
        return true;
    } catch (const Exception&) {
        return false;
    }
}
