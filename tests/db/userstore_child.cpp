// The writer that the kill test runs and kills: saves notes, groups,
// exclusions and routes through the user-data store, one action after the
// other, and prints the number of each action once its transaction has
// committed.  Usage: userstore_child CUSTOM_DB FIRST_NUMBER
#include "db/connection.h"
#include "db/userstore.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace {

// What action K writes; the kill test checks the same.
void Write(TUserStore& Store, int K)
{
    const int32_t system = 30000000 + K;
    switch (K % 4) {
    case 0:
        Store.SaveSystem(system, QStringLiteral("note %1").arg(K),
                         QList<int32_t>{K % 7, K % 7 + 1});
        break;
    case 1:
        Store.StoreExclusion(system, K % 2 ? 10 : 2147483647, QStringLiteral("reason %1").arg(K));
        break;
    case 2:
        Store.SaveRoute(QStringLiteral("route %1").arg(K),
                        {{30000001, 0}, {system, 2}, {system + 1, 2}, {30000002, 1}});
        break;
    default:
        Store.AddOfficeGroup(QStringLiteral("group %1").arg(K), TColor(K));
        Store.SaveStationNote(60000000 + K, QStringLiteral("station %1").arg(K));
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QString error;
    auto db = TDbConnection::Open(QString::fromLocal8Bit(argv[1]), TDbKind::Custom, &error);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    TUserStore store(*db);
    char line[32];
    for (int k = std::atoi(argv[2]);; ++k) {
        Write(store, k);
        // Unbuffered: the number reaches the test the moment it is committed.
        const int n = std::snprintf(line, sizeof line, "%d\n", k);
        if (::write(STDOUT_FILENO, line, size_t(n)) != n)
            return 1;
    }
}
