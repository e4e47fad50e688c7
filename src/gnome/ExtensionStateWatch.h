#pragma once
// Listens for the Shell's word that Kippwerk's extension changed its state:
// switched off and on again in the Shell's settings, it has lost its grabs.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace kippwerk {

class ExtensionStateWatch : public QObject {
    Q_OBJECT

  public:
    // `changed` gets each new state number of Kippwerk's extension.
    explicit ExtensionStateWatch(std::function<void(double state)> changed);
    ~ExtensionStateWatch() override;
    ExtensionStateWatch(const ExtensionStateWatch&) = delete;
    ExtensionStateWatch& operator=(const ExtensionStateWatch&) = delete;

  private slots:
    void StateChanged(const QString& uuid, const QVariantMap& state);

  private:
    std::function<void(double)> Changed_;
    bool Connected_ = false;
};

}  // namespace kippwerk
