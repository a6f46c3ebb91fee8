// Translating a form of 1,000 controls (buttons, labels, check boxes, line edits, in group boxes
// of 20) from a language file that also holds 2,000 messages, against building the same form in
// the same run: a translation should cost a fraction of what creating the form costs.

#include "bench/ui/widget_benchmark_main.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "ui/form_translation.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kControls = 1000;
constexpr int kPerGroup = 20;

std::unique_ptr<QWidget> BuildForm() {
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("FRM_LARGE"));
    QGroupBox* group = nullptr;
    for (int i = 0; i < kControls; ++i) {
        if (i % kPerGroup == 0) {
            group = new QGroupBox(QStringLiteral("Group"), form.get());
            group->setObjectName(QStringLiteral("grp%1").arg(i / kPerGroup));
        }
        QWidget* control = nullptr;
        switch (i % 4) {
            case 0: control = new QPushButton(QStringLiteral("Button"), group); break;
            case 1: control = new QLabel(QStringLiteral("Label"), group); break;
            case 2: control = new QCheckBox(QStringLiteral("Check"), group); break;
            default: control = new QLineEdit(group); static_cast<QLineEdit*>(control)->setPlaceholderText(QStringLiteral("Prompt"));
        }
        control->setObjectName(QStringLiteral("ctl%1").arg(i));
    }
    return form;
}

void LoadLargeLanguage() {
    QStringList lines{QStringLiteral("[MESSAGES_STRINGS]")};
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("Message number %1 of the program=Messaggio numero %1").arg(i);
    lines << QStringLiteral("[FRM_LARGE]");
    for (int i = 0; i < kControls; ++i)
        lines << QStringLiteral("ctl%1=Tradotto %1").arg(i);
    for (int i = 0; i < kControls / kPerGroup; ++i)
        lines << QStringLiteral("grp%1=Gruppo %1").arg(i);
    lines << QStringLiteral("[FRM_LARGE_HINTS]");
    for (int i = 0; i < kControls; i += 4)
        lines << QStringLiteral("ctl%1=Suggerimento %1").arg(i);
    auto ini = std::make_shared<MemoryIniFile>();
    ini->SetStrings(lines);
    GV_LanguageIni = std::shared_ptr<const MemoryIniFile>(ini);
    GV_sCurrentLanguageName = QStringLiteral("Italian");
}

void BM_BuildForm(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildForm());
}
BENCHMARK(BM_BuildForm)->Unit(benchmark::kMillisecond);

void BM_TranslateForm(benchmark::State& state) {
    LoadLargeLanguage();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QWidget> form = BuildForm();
        state.ResumeTiming();
        LF_TranslateForm(form.get(), 0, true);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TranslateForm)->Unit(benchmark::kMillisecond);

void BM_TranslateMessage(benchmark::State& state) {
    LoadLargeLanguage();
    for (auto _ : state)
        benchmark::DoNotOptimize(LF_TradStr(QStringLiteral("Message number 1999 of the program")));
}
BENCHMARK(BM_TranslateMessage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
