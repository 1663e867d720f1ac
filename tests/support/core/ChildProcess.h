// Work that a test runs in other processes. Each is a fresh start of the test program, with the test's TARVO_HOME and
// so with its settings and its database server. (A fork would inherit locks that other threads hold.)
//
//     const ChildWork SaveReceipts("save-receipts", [](const QStringList& arguments) { ... });
//     SaveReceipts.RunAtOnce(4, {"10"});
#pragma once

#include <QProcess>
#include <functional>
#include <memory>

class ChildWork
{
public:
    using Work = std::function<void(const QStringList& arguments)>;

    // A constant at file level, so that the child knows it too.
    ChildWork(const char* name, Work work);

    // It exits with 0 unless the work raises.
    std::unique_ptr<QProcess> Start(const QStringList& arguments = {}) const;
    // Fails the test unless all of them succeed, telling how each failed one ended and what it wrote.
    void RunAtOnce(int processes, const QStringList& arguments = {}) const;

    static bool IsChild();
    // In a child of RunAtOnce, its place among them, from 0.
    static int Index();
    static int RunChild();

private:
    std::unique_ptr<QProcess> Start(const QStringList& arguments, int index,
                                    QProcess::ProcessChannelMode channels) const;

    QString FName;
};
