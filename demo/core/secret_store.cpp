/*
 * Saves, loads and erases passwords through QtKeychain, making its asynchronous jobs look like
 * blocking calls. Each KeychainStore method sets up a job on the stack and hands it to RunJob,
 * which spins a local event loop until the job finishes or ten seconds pass. Other events of the
 * thread are handled during that wait.
 */
#include "demo/core/secret_store.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace orvex::client {
namespace {

// Runs a keychain job to its end; false (with its message) when it failed or took too long.
bool RunJob(QKeychain::Job& job, std::string* error) {
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  bool finished = false;
  // Connected before start, so a job that finishes at once is noticed and the loop is never
  // entered; a quit sent before exec would be lost.
  QObject::connect(&job, &QKeychain::Job::finished, [&finished] { finished = true; });
  job.start();
  if (!finished) loop.exec();
  if (!finished) {
    if (error) *error = "密钥服务无响应";
    return false;
  }
  if (job.error() != QKeychain::NoError) {
    if (error) *error = job.errorString().toStdString();
    return false;
  }
  return true;
}

class KeychainStore : public SecretStore {
 public:
  explicit KeychainStore(std::string service) : service_(QString::fromStdString(service)) {}

  bool Save(const std::string& account, const std::string& secret, std::string* error) override {
    QKeychain::WritePasswordJob job(service_);
    // The job lives on the stack, so it must not delete itself when finished.
    job.setAutoDelete(false);
    // Without a usable secret service the job fails instead of falling back to plain-text storage.
    job.setInsecureFallback(false);
    job.setKey(QString::fromStdString(account));
    job.setTextData(QString::fromStdString(secret));
    return RunJob(job, error);
  }

  std::optional<std::string> Load(const std::string& account) override {
    QKeychain::ReadPasswordJob job(service_);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(QString::fromStdString(account));
    // A missing entry, a failed service and a timeout all look the same to the caller.
    if (!RunJob(job, nullptr)) return std::nullopt;
    return job.textData().toStdString();
  }

  void Erase(const std::string& account) override {
    QKeychain::DeletePasswordJob job(service_);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(QString::fromStdString(account));
    RunJob(job, nullptr);
  }

 private:
  QString service_;
};

}  // namespace

std::unique_ptr<SecretStore> MakeKeychainStore(const std::string& service) {
  return std::make_unique<KeychainStore>(service);
}

}  // namespace orvex::client
