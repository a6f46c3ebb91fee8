#include "ui/home/rebranding_info_frame.h"

#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "ui/borderless_dialog.h"
#include "ui/caption_bar_icon.h"
#include "ui/form_translation.h"
#include "ui/home/named_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

void LogValue(const char* Prefix, const QString& Value) {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.populateRebrandedInfosInMainFormaControlPanel] - ") + QLatin1String(Prefix) + Value,
                false);
}

}  // namespace

TFrameRebrandingInfo::TFrameRebrandingInfo(QWidget* Parent) : QFrame(Parent) {
    setObjectName(QStringLiteral("TFrameRebrandingInfo"));
    setFixedSize(kSize);
    Image_LogoFrame = MakeNamed<QLabel>("Image_LogoFrame", this);
    Image_LogoFrame->setFixedSize(kLogoSize);
    // Placeholders at design time; Fill always replaces them.
    scGPLabel_Factory = MakeNamed<QLabel>("scGPLabel_Factory", this, QStringLiteral("Company"));
    scGPLabel_Website = MakeNamed<QLabel>("scGPLabel_Website", this, QStringLiteral("Web site"));
    scGPLabel_Mail = MakeNamed<QLabel>("scGPLabel_Mail", this, QStringLiteral("Mail"));
    scGPLabel_Phone = MakeNamed<QLabel>("scGPLabel_Phone", this, QStringLiteral("Phone"));
    auto* row = new QHBoxLayout(this);
    row->addWidget(Image_LogoFrame, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    for (QLabel* label : {scGPLabel_Factory, scGPLabel_Website, scGPLabel_Mail, scGPLabel_Phone})
        texts->addWidget(label);
    row->addLayout(texts, 1);
    LF_ModifyFontsFor(this, QLatin1String(kFormsFontName));
    LF_TranslateForm(this, 0, false);
    Fill();
}

void TFrameRebrandingInfo::Fill() {
    scGPLabel_Factory->setText(GF_GetRebrandingCompanyName());
    scGPLabel_Website->setText(GF_GetRebrandingWebsite());
    scGPLabel_Mail->setText(GF_GetRebrandingMail());
    scGPLabel_Phone->setText(GF_GetRebrandingPhone());
    if (!GV_CaptionIcon.isNull())
        Image_LogoFrame->setPixmap(GV_CaptionIcon.pixmap(kLogoSize));
    LogValue("ALTRE INFOS WEB: ", scGPLabel_Website->text());
    LogValue("ALTRE INFOS EMAIL: ", scGPLabel_Mail->text());
    LogValue("ALTRE INFOS TEL: ", scGPLabel_Phone->text());
}
