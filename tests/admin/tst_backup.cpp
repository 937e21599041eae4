// Backup and restore: consistent copies while another seat writes, the day folder, failures
// reported without the success message, refusals that leave the store as it was, the round
// trip with the previous store kept, and the windows the two commands open.
#include "backup.h"
#include "backupwindow.h"
#include "commandenabler.h"
#include "datamodule.h"
#include "filedialog.h"
#include "messagebox.h"
#include "modulehost.h"
#include "newstore.h"
#include "restorewindow.h"
#include "rights.h"
#include "session.h"
#include "storecopy.h"
#include "storeerror.h"
#include "teststore.h"
#include "testwidgets.h"
#include "workspace.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <map>
#include <memory>

namespace
{

const QString ConfirmBackup = QStringLiteral("系统准备备份数据，如果该文件目录存在您以前\n"
                                             "备份的数据，系统会将您以前备份的数据覆盖，\n"
                                             "建议将数据保存在新的文件目录！按[确定]继续，\n"
                                             "按[取消]返回！");
const QString ConfirmRestore = QStringLiteral("恢复以前备份数据之前，请确认您已经备份好\n"
                                              "当前的数据，以免对您造成不必要的损失！按\n"
                                              "[确定]系统将恢复以前的备份数据，按[取消]\n"
                                              "返回！");
const QString NotAStore =
    QStringLiteral("对不起，您选择的文件不是本系统的数据库文件，不能用它恢复数据！");

QStringList texts(const QList<MessageBox::Shown> &shown)
{
    QStringList out;
    for (const MessageBox::Shown &s : shown)
        out << s.text;
    return out;
}

QStringList customers(store::Connection &db)
{
    QStringList ids;
    QSqlQuery q = db.exec(QStringLiteral("SELECT CustId FROM tblCustomers ORDER BY CustId"));
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

void addCustomer(store::Connection &db, const QString &id, const QString &memo = {})
{
    db.exec(
        QStringLiteral(
            "INSERT INTO tblCustomers (CustId, CustName, SUser, Memo) VALUES (?, ?, 'Admin', ?)"),
        {id, QString(QStringLiteral("代理") + id), memo});
}

// Files in a folder whose names show a working copy left behind.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.part-*")}, QDir::Files);
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TempStore> m_store;
    std::unique_ptr<store::DataModule> m_dm;
    QString m_day;

    void openSeat(const QString &engine)
    {
        MessageBox::clearHistory();
        FileDialog::clearHistory();
        m_store = std::make_unique<testsupport::TempStore>(engine);
        store::session().setAppDir(m_store->appDir());
        store::session().CurrentUserID = QStringLiteral("Admin");
        QVERIFY(QDir().mkpath(m_store->appDir() + QStringLiteral("Backup")));
        m_dm = std::make_unique<store::DataModule>();
        m_dm->openAtStartup(m_store->appDir());
        m_dm->tblUserRight.open();
        m_day = m_store->appDir() + QStringLiteral("Backup/") +
                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    }
    bool sqlite() const { return !m_store->isServer(); }

    // What a copy holds: the rows of a SQLite file, or of a server archive loaded into a
    // database of its own.
    QStringList customersIn(const QString &copy)
    {
        store::Connection db;
        if (sqlite()) {
            StoreCopy::checkFile(copy);
            db.open(copy);
        } else {
            const QString spare = m_store->spareServerLocation();
            store::NewStore::create(spare);
            StoreCopy().replace(
                spare, copy, StoreCopy::freeName(m_store->appDir() + QStringLiteral("spare.wdb")));
            db.open(spare);
        }
        return customers(db);
    }
    QStringList logRows()
    {
        QStringList rows;
        QSqlQuery q =
            m_dm->connection().exec(QStringLiteral("SELECT Operate FROM tblLog ORDER BY LogID"));
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }
    bool backupTo(const QString &target)
    {
        BackupWindow w(*m_dm);
        w.setPath(target);
        return w.backup();
    }

  private Q_SLOTS:
    void cleanup()
    {
        m_dm.reset();
        m_store.reset();
    }

    // The copy holds one state of the store, the one at its start, although another seat
    // commits rows between every step of it; the writer is never held up.
    void backupWhileAnotherSeatWritesIsConsistent()
    {
        openSeat(QStringLiteral("sqlite"));
        store::Connection &db = m_dm->connection();
        db.transaction([&] {
            for (int i = 0; i < 300; ++i)
                addCustomer(db, QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')),
                            QString(400, QLatin1Char('x')));
        });
        const QStringList atStart = customers(db);
        auto other = m_store->connect();

        StoreCopy copier;
        copier.setPagesPerStep(1);
        int steps = 0;
        int written = 0;
        qint64 lastTotal = 0;
        copier.setProgress([&](qint64 done, qint64 total) {
            QVERIFY(done <= total);
            lastTotal = total;
            // Enough writes to overlap most of the copy; a copy that started over at each
            // of them would still end, with some of them inside.
            if (++steps <= 200)
                addCustomer(*other, QStringLiteral("W%1").arg(++written, 4, 10, QLatin1Char('0')));
        });
        const QString target = m_store->appDir() + QStringLiteral("copy.wdb");
        copier.backup(db, target);

        QVERIFY2(steps > 50, qPrintable(QString::number(steps)));
        QCOMPARE(customers(*other).size(), atStart.size() + written); // no write was held up
        QCOMPARE(customersIn(target), atStart);
        QCOMPARE(lastTotal, qint64(steps)); // one page per step, all of them reported
        QVERIFY(!QFile::exists(target + QStringLiteral("-wal"))); // the file alone is the copy
        QVERIFY(leftovers(m_store->appDir()).isEmpty());
    }

    void backupWritesDayCopyAndTarget_data() { testsupport::addEngineRows(); }
    void backupWritesDayCopyAndTarget()
    {
        QFETCH(QString, engine);
        openSeat(engine);
        addCustomer(m_dm->connection(), QStringLiteral("A1"));
        const QString target = m_store->appDir() + QStringLiteral("Backup/KTA30.wdb");

        // Cancel at the question: logged, nothing copied, the window stays open.
        {
            BackupWindow w(*m_dm);
            w.setPath(target);
            MessageBox::setNextAnswer(QMessageBox::Cancel);
            QVERIFY(!w.backup());
            QCOMPARE(w.result(), int(QDialog::Rejected));
            QVERIFY(!QFile::exists(target));
            QVERIFY(!QDir(m_day).exists());
        }
        const MessageBox::Shown question = MessageBox::last();
        QCOMPARE(question.text, ConfirmBackup);
        QCOMPARE(question.title, QStringLiteral("系统提示"));
        QCOMPARE(question.icon, QMessageBox::Warning);
        QCOMPARE(question.buttons, QMessageBox::Ok | QMessageBox::Cancel);

        MessageBox::clearHistory();
        {
            BackupWindow w(*m_dm);
            w.setPath(target);
            w.copier().setPagesPerStep(1); // many steps through the progress display
            QVERIFY(w.backup());
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        QCOMPARE(texts(MessageBox::history()),
                 QStringList({ConfirmBackup, QStringLiteral("数据备份成功！")}));
        QCOMPARE(MessageBox::last().icon, QMessageBox::Information);
        QCOMPARE(logRows().mid(logRows().size() - 2),
                 QStringList({QStringLiteral("系统设置-数据备份-备份"),
                              QStringLiteral("系统设置-数据备份-备份")}));
        const QString dayCopy = m_day + QStringLiteral("/KTA30.wdb");
        QCOMPARE(customersIn(dayCopy), QStringList{QStringLiteral("A1")});
        QCOMPARE(customersIn(target), QStringList{QStringLiteral("A1")});

        // A second backup on the same day: the day keeps its first copy, the target takes
        // the store as it is now.
        QFile first(dayCopy);
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray firstBytes = first.readAll();
        first.close();
        addCustomer(m_dm->connection(), QStringLiteral("B1"));
        QVERIFY(backupTo(target));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), firstBytes);
        QCOMPARE(customersIn(target), QStringList({QStringLiteral("A1"), QStringLiteral("B1")}));

        // The target may be the day copy itself: it then holds the store as it is now.
        addCustomer(m_dm->connection(), QStringLiteral("C1"));
        QVERIFY(backupTo(dayCopy));
        QCOMPARE(customersIn(dayCopy).size(), 3);
        QVERIFY(leftovers(m_day).isEmpty());
        QVERIFY(leftovers(m_store->appDir() + QStringLiteral("Backup")).isEmpty());
    }

    void failedBackupIsReported_data() { testsupport::addEngineRows(); }
    void failedBackupIsReported()
    {
        QFETCH(QString, engine);
        openSeat(engine);
        const auto failsWith = [&](const QString &target) {
            MessageBox::clearHistory();
            BackupWindow w(*m_dm);
            w.setPath(target);
            if (w.backup())
                return false;
            const QStringList shown = texts(MessageBox::history());
            return w.result() != QDialog::Accepted &&
                   !shown.contains(QStringLiteral("数据备份成功！")) &&
                   MessageBox::last().icon == QMessageBox::Warning &&
                   MessageBox::last().text.startsWith(QStringLiteral("对不起，数据备份失败！\n"));
        };
        // A folder under a file cannot be written.
        QVERIFY(failsWith(m_store->appDir() + QStringLiteral("Server.txt/KTA30.wdb")));
        // A folder in the target's place: the copy made beside it is removed again.
        const QString folder = m_store->appDir() + QStringLiteral("Backup/Taken.wdb");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
        QVERIFY(failsWith(folder));
        QVERIFY(QDir(folder + QStringLiteral("/inside")).exists());
        QVERIFY(leftovers(m_store->appDir() + QStringLiteral("Backup")).isEmpty());
        QVERIFY(failsWith(QString()));
        // The day copy was made before each target failed, and is whole.
        QCOMPARE(customersIn(m_day + QStringLiteral("/KTA30.wdb")), QStringList());

        if (sqlite()) {
            // Backing up onto the data file would replace the store under every seat.
            addCustomer(m_dm->connection(), QStringLiteral("A1"));
            MessageBox::clearHistory();
            QVERIFY(!backupTo(m_store->location()));
            QCOMPARE(MessageBox::last().text,
                     QStringLiteral("对不起，不能把数据备份到正在使用的数据库文件上！"));
            QCOMPARE(customers(m_dm->connection()), QStringList{QStringLiteral("A1")});
        }
    }

    void restoreRefusesWhatIsNotAStore_data() { testsupport::addEngineRows(); }
    void restoreRefusesWhatIsNotAStore()
    {
        QFETCH(QString, engine);
        openSeat(engine);
        addCustomer(m_dm->connection(), QStringLiteral("A1"));
        const QString dataFolder = m_store->appDir() + QStringLiteral("Data");
        QStringList files;

        const QString junk = m_store->appDir() + QStringLiteral("Backup/junk.wdb");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'j'));
        f.close();
        files << junk;

        if (sqlite()) {
            // Another program's SQLite file.
            const QString foreign = m_store->appDir() + QStringLiteral("Backup/foreign.wdb");
            {
                QSqlDatabase other =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
                other.setDatabaseName(foreign);
                QVERIFY(other.open());
                QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE TABLE notes (body TEXT)")));
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
            files << foreign;
            // A copy of ours with pages overwritten in the middle.
            const QString damaged = m_store->appDir() + QStringLiteral("Backup/damaged.wdb");
            StoreCopy().backup(m_dm->connection(), damaged);
            QFile d(damaged);
            QVERIFY(d.open(QIODevice::ReadWrite));
            QVERIFY(d.size() > 40 * 4096);
            QVERIFY(d.seek(20 * 4096));
            d.write(QByteArray(12 * 4096, '\x5a'));
            d.close();
            files << damaged;
        } else {
            // A SQLite store is no server archive.
            const testsupport::TempStore file(QStringLiteral("sqlite"));
            files << m_store->appDir() + QStringLiteral("Backup/sqlite.wdb");
            QVERIFY(QFile::copy(file.location(), files.constLast()));
            // pg_dump of a database that is not a store of ours is turned down, and nothing
            // is left under the name.
            const QString archive = m_store->appDir() + QStringLiteral("Backup/foreign.wdb");
            store::Connection seat;
            seat.openUnchecked(m_store->spareServerLocation());
            seat.exec(QStringLiteral("CREATE TABLE notes (body text)"));
            QVERIFY_THROWS_EXCEPTION(store::StoreError, StoreCopy().backup(seat, archive));
            QVERIFY(!QFile::exists(archive));
            QVERIFY(leftovers(m_store->appDir() + QStringLiteral("Backup")).isEmpty());
        }

        for (const QString &file : files) {
            MessageBox::clearHistory();
            RestoreWindow w(*m_dm);
            w.setPath(file);
            QVERIFY2(!w.restore(), qPrintable(file));
            QVERIFY2(MessageBox::last().text.startsWith(NotAStore + QLatin1Char('\n')),
                     qPrintable(MessageBox::last().text));
            QCOMPARE(MessageBox::last().icon, QMessageBox::Warning);
            QCOMPARE(texts(MessageBox::history()).size(), 2);
            // The store is as it was, still open, and nothing of the attempt is left.
            QVERIFY(m_dm->connection().isOpen());
            QCOMPARE(customers(m_dm->connection()), QStringList{QStringLiteral("A1")});
            QVERIFY(!QDir(m_day).exists());
            if (sqlite())
                QVERIFY(leftovers(dataFolder).isEmpty());
        }
    }

    void restoreChecksInOrder_data() { testsupport::addEngineRows(); }
    void restoreChecksInOrder()
    {
        QFETCH(QString, engine);
        openSeat(engine);
        addCustomer(m_dm->connection(), QStringLiteral("A1"));
        const auto attempt = [&](const QString &path, MessageBox::Button answer = QMessageBox::Ok) {
            MessageBox::clearHistory();
            MessageBox::setNextAnswer(answer);
            RestoreWindow w(*m_dm);
            w.setPath(path);
            return w.restore();
        };
        // Cancel at the question: logged, nothing else.
        QVERIFY(!attempt(QStringLiteral("/no/such/file.wdb"), QMessageBox::Cancel));
        QCOMPARE(texts(MessageBox::history()), QStringList{ConfirmRestore});
        QCOMPARE(MessageBox::last().icon, QMessageBox::Warning);
        QCOMPARE(MessageBox::last().buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(logRows().constLast(), QStringLiteral("系统设置-数据恢复-恢复"));

        QVERIFY(!attempt(QStringLiteral("/no/such/file.wdb")));
        QCOMPARE(
            texts(MessageBox::history()),
            QStringList({ConfirmRestore, QStringLiteral("对不起，您要恢复的数据库文件不存在！")}));
        QVERIFY(!attempt(m_store->appDir() + QStringLiteral("Backup"))); // a folder is no file
        QCOMPARE(MessageBox::last().text, QStringLiteral("对不起，您要恢复的数据库文件不存在！"));

        if (sqlite()) {
            // The data file itself, under another spelling too: restoring would remove it.
            const QString own =
                QStringLiteral("对不起，您选择的是当前正在使用的数据库文件，不能用它恢复数据！");
            QVERIFY(!attempt(m_store->location()));
            QCOMPARE(MessageBox::last().text, own);
            QVERIFY(!attempt(m_store->appDir() + QStringLiteral("Data/../Data/KTA30.wdb")));
            QCOMPARE(MessageBox::last().text, own);
            QVERIFY(QFile::exists(m_store->location()));
            QCOMPARE(customers(m_dm->connection()), QStringList{QStringLiteral("A1")});
            QVERIFY(!QDir(m_day).exists());
        }
    }

    // Backup, change the rows and the rights, restore: the rows and the rights are those of
    // the backup, read afresh; the store as it was before each restore is kept in the day
    // folder, the first as KTA30.wdb, a later one beside it.
    void restoreRoundTrip_data() { testsupport::addEngineRows(); }
    void restoreRoundTrip()
    {
        QFETCH(QString, engine);
        openSeat(engine);
        store::Connection &db = m_dm->connection();
        addCustomer(db, QStringLiteral("A1"));
        const auto addRecord = [&db](const char *id, const char *agent) {
            db.exec(
                QStringLiteral(
                    "INSERT INTO tblOperates (OperateID, CustID, SUser) VALUES (?, ?, 'Admin')"),
                {QLatin1String(id), QLatin1String(agent)});
        };
        const auto recordsOf = [&db](const char *agent) {
            return db
                .scalar(QStringLiteral("SELECT Records FROM tblRecordCounts WHERE CustID = ?"),
                        {QLatin1String(agent)})
                .toInt();
        };
        addRecord("R1", "A1");
        addRecord("R2", "A1");
        const int rights = m_dm->tblUserRight.rowCount();
        QVERIFY(rights > 0);
        const QString saved = m_store->appDir() + QStringLiteral("saved.wdb");
        QVERIFY(backupTo(saved));
        QVERIFY(QDir(m_day).removeRecursively()); // a day without a copy yet

        addRecord("R3", "A1");
        QCOMPARE(recordsOf("A1"), 3);
        db.exec(QStringLiteral("DELETE FROM tblCustomers"));
        addCustomer(db, QStringLiteral("B1"));
        db.exec(QStringLiteral("DELETE FROM tblUserRight WHERE RightID IN ('101', '102')"));
        m_dm->tblUserRight.close();
        m_dm->tblUserRight.open();
        QCOMPARE(m_dm->tblUserRight.rowCount(), rights - 2);
        m_dm->tblCustomers.open();

        MessageBox::clearHistory();
        {
            RestoreWindow w(*m_dm);
            w.setPath(saved);
            w.copier().setPagesPerStep(1);
            QVERIFY(w.restore());
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        QCOMPARE(texts(MessageBox::history()),
                 QStringList({ConfirmRestore, QStringLiteral("数据恢复成功！")}));
        QCOMPARE(MessageBox::last().icon, QMessageBox::Information);
        QVERIFY(db.isOpen());
        QCOMPARE(customers(db), QStringList{QStringLiteral("A1")});
        QCOMPARE(db.scalar(QStringLiteral(
                               "SELECT count(*) FROM tblUserRight WHERE RightID IN ('101', '102')"))
                     .toInt(),
                 2);
        QVERIFY(m_dm->tblUserRight.isOpen());
        QCOMPARE(m_dm->tblUserRight.rowCount(), rights); // re-read from the restored store
        QVERIFY(m_dm->qryPlan.isOpen());
        QVERIFY(!m_dm->tblCustomers.isOpen()); // closed with the connection
        QVERIFY(m_dm->tblCountry.isOpen());    // the after-connect step ran
        QVERIFY(QFile::exists(saved));         // the chosen copy is only read
        // The records counted per agent came back with the records, and go on counting.
        QCOMPARE(recordsOf("A1"), 2);
        addRecord("R4", "A1");
        QCOMPARE(recordsOf("A1"), 3);
        db.exec(QStringLiteral("DELETE FROM tblOperates WHERE OperateID = 'R4'"));
        if (sqlite()) {
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                     QStringLiteral("ok"));
            QVERIFY(leftovers(m_store->appDir() + QStringLiteral("Data")).isEmpty());
        }
        // The store as it was before the restore, with its log row.
        const QString dayCopy = m_day + QStringLiteral("/KTA30.wdb");
        QCOMPARE(customersIn(dayCopy), QStringList{QStringLiteral("B1")});

        // A second restore the same day keeps the day's copy and puts the store of now beside it.
        addCustomer(db, QStringLiteral("C1"));
        {
            RestoreWindow w(*m_dm);
            w.setPath(saved);
            QVERIFY(w.restore());
        }
        QCOMPARE(customers(db), QStringList{QStringLiteral("A1")});
        QCOMPARE(customersIn(dayCopy), QStringList{QStringLiteral("B1")});
        const QStringList kept =
            QDir(m_day).entryList({QStringLiteral("KTA30-*.wdb")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(customersIn(m_day + QLatin1Char('/') + kept.constFirst()),
                 QStringList({QStringLiteral("A1"), QStringLiteral("C1")}));
    }

    // A damaged store, the usual reason for a restore, is replaced all the same, and kept
    // in the day folder as it lay on disk.
    void restoreReplacesADamagedStore()
    {
        openSeat(QStringLiteral("sqlite"));
        store::Connection &db = m_dm->connection();
        addCustomer(db, QStringLiteral("A1"));
        const QString saved = m_store->appDir() + QStringLiteral("saved.wdb");
        StoreCopy().backup(db, saved);
        // A table nothing reads at start-up, filling the end of the file.
        db.exec(QStringLiteral("CREATE TABLE Filler (Body TEXT)"));
        db.transaction([&] {
            for (int i = 0; i < 400; ++i)
                db.exec(QStringLiteral("INSERT INTO Filler (Body) VALUES (?)"),
                        {QString(1000, QLatin1Char('f'))});
        });
        m_dm->disconnect();
        QFile file(m_store->location());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 damageAt = file.size() - 20 * 4096;
        const QByteArray damage(8 * 4096, '\x5a');
        QVERIFY(file.seek(damageAt));
        QCOMPARE(file.write(damage), damage.size());
        file.close();
        m_dm->reconnect(m_store->location());
        QVERIFY(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString() !=
                QStringLiteral("ok"));

        MessageBox::clearHistory();
        RestoreWindow w(*m_dm);
        w.setPath(saved);
        QVERIFY(w.restore());
        QCOMPARE(MessageBox::last().text, QStringLiteral("数据恢复成功！"));
        QCOMPARE(customers(db), QStringList{QStringLiteral("A1")});
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));

        QFile kept(m_day + QStringLiteral("/KTA30.wdb"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.seek(damageAt));
        QCOMPARE(kept.read(damage.size()), damage);
    }

    // Replacing the data file under another seat would send that seat's work into a file
    // nobody reads: refused, the store unchanged, this seat connected again.
    void restoreWaitsForOtherSeats()
    {
        openSeat(QStringLiteral("sqlite"));
        store::Connection &db = m_dm->connection();
        addCustomer(db, QStringLiteral("A1"));
        const QString saved = m_store->appDir() + QStringLiteral("saved.wdb");
        StoreCopy().backup(db, saved);
        addCustomer(db, QStringLiteral("B1"));
        auto other = m_store->connect();

        MessageBox::clearHistory();
        RestoreWindow w(*m_dm);
        w.setPath(saved);
        QVERIFY(!w.restore());
        QCOMPARE(MessageBox::last().icon, QMessageBox::Critical);
        QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral(
                     "数据恢复失败，当前的数据没有改动。\n其他用户正在使用数据库文件")),
                 qPrintable(MessageBox::last().text));
        QVERIFY(!texts(MessageBox::history()).contains(QStringLiteral("数据恢复成功！")));
        QVERIFY(db.isOpen());
        const QStringList now{QStringLiteral("A1"), QStringLiteral("B1")};
        QCOMPARE(customers(db), now);
        QCOMPARE(customers(*other), now);
        addCustomer(*other, QStringLiteral("C1")); // the other seat works on as before
        QCOMPARE(customers(db).size(), 3);
        QVERIFY(leftovers(m_store->appDir() + QStringLiteral("Data")).isEmpty());

        other.reset();
        QVERIFY(w.restore()); // alone now
        QCOMPARE(customers(db), QStringList{QStringLiteral("A1")});
    }

    // The two commands open their windows on the backup folder's KTA30.wdb; "..." offers
    // .wdb files there.
    void commandsOpenTheirWindows()
    {
        openSeat(QStringLiteral("sqlite"));
        Rights rights(&m_dm->tblUserRight);
        CommandEnabler enabler;
        testsupport::RecordingHost host;
        Workspace ws{*m_dm, rights, enabler, host};
        installBackup(ws);
        QCOMPARE(host.windows.size(), qsizetype(2));
        const QString preset = m_store->appDir() + QStringLiteral("Backup/KTA30.wdb");

        struct Expected {
            const char *command, *objectName, *title, *label, *button;
        };
        for (const Expected &e : {Expected{"Act_Backup", "TfrmBackup", "数据备份",
                                           "请选择备份数据库的系统目录：", "备份"},
                                  Expected{"Act_Restore", "TfrmRestore", "数据恢复",
                                           "请选择恢复数据库文件所在的系统目录：", "恢复"}}) {
            QString seen;
            QTimer::singleShot(0, this, [&] {
                QWidget *w = QApplication::activeModalWidget();
                if (!w)
                    return;
                seen = w->objectName();
                QCOMPARE(w->windowTitle(), QString::fromUtf8(e.title));
                QCOMPARE(w->findChild<QLabel *>()->text(), QString::fromUtf8(e.label));
                auto *path = w->findChild<QLineEdit *>(QStringLiteral("edtBackup"));
                QCOMPARE(path->text(), preset);
                QCOMPARE(w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->text(),
                         QStringLiteral("..."));
                QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("Button1"))->text(),
                         QString::fromUtf8(e.button));
                QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("Button2"))->text(),
                         QStringLiteral("取消"));

                FileDialog::setNextFileName(QString()); // cancelled: the path stays
                w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->click();
                QCOMPARE(path->text(), preset);
                const QString chosen = m_store->appDir() + QStringLiteral("Backup/other.wdb");
                FileDialog::setNextFileName(chosen);
                w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->click();
                QCOMPARE(path->text(), chosen);
                QCOMPARE(FileDialog::last().filter, QStringLiteral("数据文件(*.wdb)"));

                QTest::keyClick(w, Qt::Key_Escape);
            });
            host.windows.value(QString::fromLatin1(e.command))();
            QCOMPARE(seen, QString::fromLatin1(e.objectName));
        }
        const QList<FileDialog::Call> calls = FileDialog::calls();
        QCOMPARE(calls.size(), 4);
        QCOMPARE(calls.at(0).kind, FileDialog::Kind::Save);
        QCOMPARE(calls.at(0).folder, m_store->appDir() + QStringLiteral("Backup"));
        QCOMPARE(calls.at(0).proposedName, QStringLiteral("KTA30.wdb"));
        QCOMPARE(calls.at(2).kind, FileDialog::Kind::Open);
        QCOMPARE(calls.at(2).folder, preset);     // the folder, with KTA30.wdb proposed
        QVERIFY(MessageBox::history().isEmpty()); // "..." and 取消 log and ask nothing
        QVERIFY(!logRows().contains(QStringLiteral("系统设置-数据备份-备份")));
    }

    // The server programs get the store's password through the environment, never on the
    // command line; a failing one is reported with its own words and leaves no file.
    void serverProgramsGetThePasswordThroughTheEnvironment()
    {
        QTemporaryDir bin;
        const QString program = bin.filePath(QStringLiteral("pg_dump"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                     "printf '%s' \"$PGPASSWORD\" > \"$(dirname \"$0\")/password\"\n"
                     "echo 'pg_dump: error: connection refused' >&2\n"
                     "exit 1\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeUser));
        const QByteArray before = qgetenv("TESSALY_PG_BINDIR");
        qputenv("TESSALY_PG_BINDIR", QFile::encodeName(bin.path()));
        const auto restoreEnvironment = qScopeGuard([&] { qputenv("TESSALY_PG_BINDIR", before); });
        QCOMPARE(StoreCopy::serverProgram(QStringLiteral("pg_dump")), program);

        const QString keepAs = bin.filePath(QStringLiteral("kept.wdb"));
        try {
            StoreCopy().replace(QStringLiteral("postgresql://clerk:s3cret@127.0.0.1:5999/books"),
                                bin.filePath(QStringLiteral("chosen.wdb")), keepAs);
            QFAIL("a failing pg_dump went unnoticed");
        } catch (const store::StoreError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("pg_dump")) &&
                         e.text().contains(QStringLiteral("connection refused")),
                     qPrintable(e.text()));
        }
        QFile args(bin.filePath(QStringLiteral("args")));
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList given =
            QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const char *expected : {"--host=127.0.0.1", "--port=5999", "--username=clerk",
                                     "--no-password", "--format=custom", "--dbname=books"})
            QVERIFY2(given.contains(QLatin1String(expected)), expected);
        QVERIFY(!given.join(QLatin1Char(' ')).contains(QStringLiteral("s3cret")));
        QFile password(bin.filePath(QStringLiteral("password")));
        QVERIFY(password.open(QIODevice::ReadOnly));
        QCOMPARE(password.readAll(), QByteArray("s3cret"));
        QVERIFY(!QFile::exists(keepAs));
        QVERIFY(leftovers(bin.path()).isEmpty());
    }

    void serverArchivesAreChecked()
    {
        if (!testsupport::engines().contains(QStringLiteral("postgresql")))
            QSKIP("TESSALY_TEST_PG is not set");
        openSeat(QStringLiteral("postgresql"));
        QVERIFY(!StoreCopy::serverProgram(QStringLiteral("pg_dump")).isEmpty());
        const QString archive = m_store->appDir() + QStringLiteral("a.wdb");
        StoreCopy().backup(m_dm->connection(), archive);
        StoreCopy().checkArchive(archive);
        // A SQLite store is no server archive.
        testsupport::TempStore file(QStringLiteral("sqlite"));
        QVERIFY_THROWS_EXCEPTION(store::StoreError, StoreCopy().checkArchive(file.location()));
        try {
            StoreCopy().checkArchive(file.location());
        } catch (const store::StoreError &e) {
            QCOMPARE(e.kind(), store::StoreError::Kind::NotAStore);
        }
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
