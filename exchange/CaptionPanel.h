#pragma once
// A panel of the exchange window: a raised frame that may show a caption in
// its middle and may hold controls.
#include <QFrame>
#include <QString>

class TCaptionPanel : public QFrame {
public:
    explicit TCaptionPanel(QWidget* parent = nullptr);
    QString caption() const { return caption_; }
    void setCaption(const QString& c);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString caption_;
};
