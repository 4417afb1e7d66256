#pragma once

#include <QWidget>

#include "cutting/cutlistplan.h"

/// A picture of one profile's bars: each bar a strip of its length, its pieces in cut order with
/// their lengths, the kerfs and trims as gaps, and the off-cut (hatched when it is kept).
class CutBarsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutBarsView)

public:
    explicit CutBarsView(QWidget *parent = nullptr);

    void setProfile(const ProfileCutPlan &profile, double kerf, double endTrim);
    const ProfileCutPlan &profile() const { return m_profile; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProfileCutPlan m_profile;
    double m_kerf = 0;
    double m_endTrim = 0;
};
