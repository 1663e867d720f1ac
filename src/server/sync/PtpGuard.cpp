// What this site may change, and the start of the sync application.
#include "server/sync/Ptp.h"

#include "core/IniOption.h"
#include "core/QorvanGlobalProcs.h"
#include "platform/ComputerInfo.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "server/CallBack.h"
#include "session/BC_Usersession.h"
#include "session/Company.h"

#include <QFileInfo>

int TBranchLastSyncList::GetBranchIndex(const QString& syncUuid) const
{
    const auto found = std::ranges::find(List, syncUuid, &TBranchLastSync::Sync_uuid);
    return found == List.end() ? -1 : int(found - List.begin());
}

void TBranchLastSyncList::Add(const QString& syncUuid, const QString& date)
{
    if (const int index = GetBranchIndex(syncUuid); index >= 0)
        List[index].SYncDate = date;
    else
        List.append({syncUuid, date});
}

bool TBc_Ptp::CheckIfTableEditable(const QString& table, int typeId) const
{
    const QMap<QString, QString> exported{
        {"@Bill", Expbills}, {"@Bond", Expbn}, {"@Order", Exporders}, {"@PrOffer", Exppr}, {"@PaperNote", Exppn}};
    return OwnsEverything() || !exported.contains(table) || InCommaText(exported[table], QString::number(typeId));
}

bool TBc_Ptp::AllowPcToAddCard(int cardGroup) const
{
    return OwnsEverything() || (cardGroup != 0 && ImpTbls != u"-" && !InCommaText(ImpTbls, QString::number(cardGroup)));
}

QString TBc_Ptp::GetPtpTempDir() const
{
    const QString dataFolder = FSenderSession.ini_option->GetPcDataDir();
    const QString folder = dataFolder + QString("Ptptemp/%1/").arg(FSenderSession.company->Comp_Id);
    return CreatePrivateDir(folder) ? folder : dataFolder;
}

QString TBc_Ptp::GetPtpSyncMemoryName(int companyId)
{
    return "mereon_accounting_sync" + QString::number(companyId);
}

bool TBc_Ptp::CheckIfPtpSyncAlreadyRuning(int companyId, const QString& server, bool registerIfNotRunning)
{
    if (AppAlreadyRunning(GetPtpSyncMemoryName(companyId), registerIfNotRunning))
        return true;
    // Any program that has the channels' login may list itself under any identifier. One that names this computer is
    // told by the lock above, which the sync application holds here while it runs; only one on another computer is
    // taken at its word.
    constexpr int SyncHostProgram = 3;
    const QString thisComputer = GetComputerNameStr().trimmed();
    const auto syncsThisCompanyElsewhere = [&](const QString& client) {
        return TBC_CallBack::GetCallBackDetInfo(client, TBC_CallBack::HostProgramField).toInt() == SyncHostProgram &&
               TBC_CallBack::GetCallBackDetInfo(client, TBC_CallBack::CompanyField) == QString::number(companyId) &&
               TBC_CallBack::GetCallBackDetInfo(client, TBC_CallBack::ComputerField)
                       .trimmed()
                       .compare(thisComputer, Qt::CaseInsensitive) != 0;
    };
    return std::ranges::any_of(TBC_CallBack::ChannelClients(server, SyncChannel), syncsThisCompanyElsewhere);
}

bool TBc_Ptp::RunPtpSyncApp(bool checkIfHavePtp, SyncLaunch launch) const
{
    if (checkIfHavePtp && !CheckRunSync())
        return false;
    if (launch.CompId == 0)
        launch.CompId = FSenderSession.company->Comp_Id;
    return ExecuteSyncApp(FSenderSession.ApplicationFilesDir() + "Sync.exe", launch);
}

bool TBc_Ptp::ExecuteSyncApp(const QString& fileName, const SyncLaunch& launch)
{
    const QFileInfo program(ProgramFileName(fileName));
    if (!program.isFile() || !program.isExecutable() || CheckIfPtpSyncAlreadyRuning(launch.CompId))
        return false;

    QStringList arguments{"-companyid=" + QString::number(launch.CompId)};
    if (launch.AShowExceptions)
        arguments << "-showexceptions=TRUE";
    return launch.AExecutAsLogenUser ? CreateProcessInUserSession(fileName, arguments, false) >= 0
                                     : ShellOpen(fileName, arguments);
}
