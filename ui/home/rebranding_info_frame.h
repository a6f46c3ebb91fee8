#pragma once
// The partner's information in a rebranded build: the custom icon on the left, the company name,
// web site, mail address and telephone on the right, one label each.
//
// Threads: main thread.

#include <QFrame>

class QLabel;

class TFrameRebrandingInfo : public QFrame {
public:
    static constexpr QSize kSize{426, 160};
    static constexpr QSize kLogoSize{70, 64};

    // Builds the frame inside Parent, which owns it: fonts "Roboto", captions translated, filled
    // from the rebranding company information and the custom icon.
    explicit TFrameRebrandingInfo(QWidget* Parent);

    QLabel* Image_LogoFrame;
    QLabel* scGPLabel_Factory;
    QLabel* scGPLabel_Website;
    QLabel* scGPLabel_Mail;
    QLabel* scGPLabel_Phone;

private:
    void Fill();
};
