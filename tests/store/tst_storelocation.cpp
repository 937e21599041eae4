// Where the store lies: a data file on a network file system is used with the rollback
// journal by every seat, and a server address never shows its password.
#include "connection.h"
#include "filesystems.h"
#include "messagebox.h"
#include "newstore.h"
#include "schema.h"
#include "storeerror.h"
#include "storenotices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace store;

class TestStoreLocation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_table;

    QString folder(const QString &name) const
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return QDir(path).canonicalPath();
    }
    // A mount table in which `shared` is an NFS mount and `blank space` an SMB share.
    void describeMounts()
    {
        const QString root = QDir(m_dir.path()).canonicalPath();
        QFile f(m_table);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n");
        f.write(QStringLiteral("40 22 0:50 / %1/shared rw,relatime shared:20 - nfs4 server:/export rw,vers=4.2\n")
                    .arg(root)
                    .toUtf8());
        f.write(QStringLiteral("41 22 0:51 / %1/blank\\040space rw - cifs //host/share rw\n").arg(root).toUtf8());
        f.write(QStringLiteral("42 40 0:52 / %1/shared/local rw - tmpfs tmpfs rw\n").arg(root).toUtf8());
        f.write("garbage line\n");
    }
    static QString journal(Connection &db) { return db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        MessageBox::setScripted(true);
        m_table = m_dir.path() + QStringLiteral("/mountinfo");
        describeMounts();
        FileSystems::setMountTable(m_table);
    }
    void cleanupTestCase() { FileSystems::setMountTable({}); }

    void mountTableTellsTheFileSystem()
    {
        QCOMPARE(FileSystems::typeOf(folder(QStringLiteral("shared"))), QStringLiteral("nfs4"));
        QCOMPARE(FileSystems::typeOf(folder(QStringLiteral("shared/deeper")) + QStringLiteral("/KTA30.wdb")),
                 QStringLiteral("nfs4")); // a file not made yet lies where its folder lies
        QCOMPARE(FileSystems::typeOf(folder(QStringLiteral("blank space"))), QStringLiteral("cifs"));
        QCOMPARE(FileSystems::typeOf(folder(QStringLiteral("shared/local"))), QStringLiteral("tmpfs"));
        QCOMPARE(FileSystems::typeOf(folder(QStringLiteral("sharedness"))), QStringLiteral("ext4"));
        QVERIFY(FileSystems::isNetwork(folder(QStringLiteral("blank space"))));
        QVERIFY(!FileSystems::isNetwork(folder(QStringLiteral("shared/local"))));
        for (const char *t : {"nfs", "NFS4", "smb3", "fuse.sshfs", "9p"})
            QVERIFY2(FileSystems::isNetworkType(QLatin1String(t)), t);
        for (const char *t : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", "fuse"})
            QVERIFY2(!FileSystems::isNetworkType(QLatin1String(t)), t);
    }

    void networkFileIsUsedWithTheRollbackJournalBySeatsEverywhere()
    {
        const QString path = folder(QStringLiteral("shared/data")) + QStringLiteral("/KTA30.wdb");
        NewStore::create(path);
        Connection db;
        db.open(path);
        QCOMPARE(db.networkFileSystem(), QStringLiteral("nfs4"));
        QCOMPARE(journal(db), QStringLiteral("delete"));
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));

        // A seat on the machine that holds the disk sees an ordinary file, yet keeps the
        // rollback journal the store asks for.
        FileSystems::setMountTable(QStringLiteral("/nonexistent"));
        Connection local;
        local.open(path);
        QVERIFY(local.networkFileSystem().isEmpty());
        QCOMPARE(journal(local), QStringLiteral("delete"));
        FileSystems::setMountTable(m_table);

        // The seat is told once.
        MessageBox::clearHistory();
        StoreNotices::showOnce(nullptr, db);
        StoreNotices::showOnce(nullptr, db);
        QCOMPARE(MessageBox::history().size(), 1);
        QVERIFY(MessageBox::last().text.contains(QStringLiteral("PostgreSQL")));
        QVERIFY(MessageBox::last().text.contains(QStringLiteral("nfs4")));
    }

    void localStoreOpenedOverTheNetworkTurnsToTheRollbackJournal()
    {
        // Made and used on a local disk (WAL), later reached over the network.
        const QString path = folder(QStringLiteral("shared/local/data")) + QStringLiteral("/KTA30.wdb");
        NewStore::create(path);
        auto local = std::make_unique<Connection>();
        local->open(path);
        QCOMPARE(journal(*local), QStringLiteral("wal"));
        local->exec(QStringLiteral("INSERT INTO tblLog (UserID, Operate) VALUES ('Admin', '本机')"));

        // The file moves onto the share while a seat on the machine holding the disk has it
        // open in WAL: a seat reaching it over the network is refused rather than share the
        // WAL without shared memory; once that seat is gone, the file turns to rollback.
        local.reset();
        const QString moved = folder(QStringLiteral("shared/data3")) + QStringLiteral("/KTA30.wdb");
        QVERIFY(QFile::rename(path, moved));
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        Connection holder;
        FileSystems::setMountTable(QStringLiteral("/nonexistent"));
        holder.open(moved);
        QCOMPARE(journal(holder), QStringLiteral("wal"));
        holder.exec(QStringLiteral("BEGIN"));
        holder.scalar(QStringLiteral("SELECT count(*) FROM tblLog"));
        FileSystems::setMountTable(m_table);
        Connection remote;
        StoreError::Kind kind{};
        QString text;
        try {
            remote.open(moved);
        } catch (const StoreError &e) {
            kind = e.kind();
            text = e.text();
        }
        QCOMPARE(kind, StoreError::Kind::Connection);
        QVERIFY2(text.contains(QStringLiteral("WAL")), qPrintable(text));
        holder.exec(QStringLiteral("COMMIT"));
        holder.close();

        remote.open(moved);
        QCOMPARE(journal(remote), QStringLiteral("delete"));
        QCOMPARE(remote.scalar(QStringLiteral("SELECT Operate FROM tblLog")).toString(), QStringLiteral("本机"));
        QCOMPARE(remote.scalar(QStringLiteral("SELECT Value FROM %1 WHERE Name = 'journal'").arg(QLatin1String(Schema::InfoTable)))
                     .toString(),
                 QStringLiteral("delete"));
    }

    void serverAddressesNeverShowTheirPassword()
    {
        QCOMPARE(Connection::shownLocation(QStringLiteral("postgresql://tessaly:geheim@db:5432/crm")),
                 QStringLiteral("postgresql://tessaly@db:5432/crm"));
        QCOMPARE(Connection::shownLocation(QStringLiteral("postgres://u:p%40ss@db/crm")), QStringLiteral("postgres://u@db/crm"));
        QCOMPARE(Connection::shownLocation(QStringLiteral("postgresql://tessaly@db/crm")), QStringLiteral("postgresql://tessaly@db/crm"));
        QCOMPARE(Connection::shownLocation(QStringLiteral("/data/KTA30.wdb")), QStringLiteral("/data/KTA30.wdb"));
        for (const char *bad : {"postgresql://u:geheim@:::/x", "postgresql://u:geheim@host:notaport/db",
                                "postgresql://u:geheim@127.0.0.1:1/db"}) {
            Connection db;
            try {
                db.open(QLatin1String(bad));
                QFAIL(bad);
            } catch (const StoreError &e) {
                QVERIFY2(!e.text().contains(QStringLiteral("geheim")), qPrintable(e.text()));
            }
        }
    }
};

QTEST_MAIN(TestStoreLocation)
#include "tst_storelocation.moc"
