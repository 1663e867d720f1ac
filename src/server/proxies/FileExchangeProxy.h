// The remote methods of the file exchange (ServiceRole::FileExchange).
#pragma once

#include "server/proxies/RemoteProxy.h"

// Files travel whole: raise Timeout before sending or fetching one.
class TMereonPTPClient : public RemoteProxy
{
public:
    explicit TMereonPTPClient(RemoteConnection& connection) : RemoteProxy(connection, "TMereonPTP") {}

    REMOTE_METHOD(QString, uploadfile, QString filecontent, QString token, QString MD5val, QString fname, QString ext,
                  QString brfrm, QString brto, QString filetype, QString u_date, int execute);
    REMOTE_METHOD(QString, getfile, QString token, QString fileguide);
    REMOTE_METHOD(QString, listfile, QString token, QString brguide, QString file_type, QString order, QString ext);
    REMOTE_METHOD(QString, delete_file, QString token, QString br);
    REMOTE_METHOD(QString, getquota, QString token, int quota);
    REMOTE_METHOD(QString, show_mat_detail_v2, QString params);
    REMOTE_METHOD(QString, cleardata, QString token, QString ps, QString branch, QString file_type);
    REMOTE_METHOD(QString, get_branches_quota_details);
    REMOTE_METHOD(QString, get_acc_details, QString params);
    REMOTE_METHOD(int, getusedquota);
};
