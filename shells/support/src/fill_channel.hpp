#pragma once
// The object the fill script reads through the web channel: the request as JSON, and where
// the script reports how many fields it set.

#include <QObject>
#include <QString>
#include <functional>

namespace qm::shells::support {

class FillChannel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString request READ request CONSTANT)

  public:
    FillChannel(QString request, std::function<void(int)> filled)
        : request_(std::move(request)), filled_(std::move(filled)) {}

    QString request() const { return request_; }

  public slots:
    void filled(int fieldsSet) {
        if (filled_) {
            filled_(fieldsSet);
        }
    }

  private:
    QString request_;
    std::function<void(int)> filled_;
};

}  // namespace qm::shells::support
