// The three containers: DM8 (templates, languages, layouts, server information), HC7 (scripts) and QP1/BF5 (dumps).
#include "FuzzInput.h"

#include "core/QorvanStream.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QString file = fuzz::AsFile({}, ".seed");
    QBuffer data;
    data.setData("DROP TABLE IF EXISTS `units`;\r\n");
    data.open(QIODevice::ReadOnly);
    SaveDM8File(data, file, {"MereonServerFile", "{0f8fad5b-d9cb-469f-a165-70867728950e}", "12"});
    fuzz::WriteSeed("dm8", fuzz::ReadFile(file));
    SaveHC7File(file, {"accspro.dll", 3}, "create table t (a int);\r\n");
    fuzz::WriteSeed("hc7", fuzz::ReadFile(file));
    TQorvanBackupFile backup(file);
    backup.Params = QStringList{"Version=7", "Company=Demo"};
    backup.NewFile();
    for (const QByteArray& stream : {QByteArray("\xef\xbb\xbfinsert into `a` values (1);"), QByteArray("second")}) {
        QBuffer in;
        in.setData(stream);
        in.open(QIODevice::ReadOnly);
        backup.AddStream(in, "s");
    }
    backup.CloseFile();
    fuzz::WriteSeed("qp1", fuzz::ReadFile(file));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    try {
        QBuffer source;
        source.setData(bytes);
        source.open(QIODevice::ReadOnly);
        QBuffer content;
        content.open(QIODevice::ReadWrite);
        if (const auto lines = LoadDM8Stream(source, content))
            fuzz::Check(source.pos() == 0, "a DM8 stream is left at its start");
        LoadDM8Strings(source);
    } catch (const Exception&) {
    }
    const QString file = fuzz::AsFile(bytes);
    try {
        ReadHC7Header(file);
        LoadHC7File(file, "accspro.dll", 0);
    } catch (const Exception&) {
    }
    try {
        TQorvanBackupFile backup(file);
        if (backup.LoadFile())
            for (qsizetype stream = 0; stream < backup.StreamItems().size(); ++stream) {
                QBuffer out;
                out.open(QIODevice::ReadWrite);
                backup.LoadStream(stream, out);
                // What the index states, less a byte-order mark; the first stream's mark may be put before it.
                fuzz::Check(out.size() <= backup.StreamItems()[stream].UnpackedSize + 3,
                            "a stream is larger than stated");
            }
    } catch (const Exception&) {
    }
    return 0;
}
