#pragma once
// A small map for the renderer and the mouse: database coordinates 0..1000
// normalise to 0..1000000, and the full view on a 500 x 500 surface puts
// each system at (x / 2, z / 2) pixels.
//
//   A(100,100) --SysJump-- B(400,100)        region R1: A, B (C1), C (C2)
//                              |ConstJump     region R2: D (C3), E (C3)
//   D(100,400) --RegionJump-- C(400,400)
//                                        E(1000,1000)
#include "map/galaxy.h"
#include "recordinghost.h"

#include <QImage>
#include <QTemporaryDir>

struct TMapGalaxy {
    static constexpr TColor R1Color = 0xFF0000; // blue
    static constexpr TColor R2Color = 0x00FF00; // green

    QTemporaryDir Dir;
    TRecordingHost Host;
    TFixedSurface Surface{500, 500};
    TGalaxy Galaxy{&Host, &Surface, Dir.filePath("colors.cfg")};
    TRegion *R1, *R2;
    TSystem *A, *B, *C, *D, *E;

    explicit TMapGalaxy(bool WithCanvas = true)
    {
        Host.Attach(Galaxy);
        if (WithCanvas)
            Surface.CreateCanvas();
        Galaxy.Universe().Dims = TDims{0, 1000, 0, 1000, 0, 1000};
        Galaxy.Universe().SystemsByID.assign(16, nullptr);
        R1 = Galaxy.Universe().AddRegion(10000001, "R1", int32_t(R1Color));
        R2 = Galaxy.Universe().AddRegion(10000002, "R2", int32_t(R2Color));
        Constellation(20000001, "C1", R1);
        Constellation(20000002, "C2", R1);
        Constellation(20000003, "C3", R2);
        A = System(1, "A", 1.0, 20000001, 10000001, 100, 100);
        B = System(2, "B", 0.5, 20000001, 10000001, 400, 100);
        C = System(3, "C", 0.2, 20000002, 10000001, 400, 400);
        D = System(4, "D", 0.0, 20000003, 10000002, 100, 400);
        E = System(5, "E", 0.9, 20000003, 10000002, 1000, 1000);
        Link(A, B);
        Link(B, C);
        Link(C, D);
        Galaxy.Universe().Loader().JumpsLoaded = true;
        FullView();
    }
    void Constellation(int32_t Id, const char* Name, TRegion* Region)
    {
        TConstellation* c = Galaxy.Universe().AddConstellation(Id, Name);
        c->Region = Region;
        Region->Constellations.append(c);
    }
    TSystem* System(int n, const char* Name, double Security, int32_t Constellation, int32_t Region,
                    int x, int z)
    {
        return Galaxy.Universe().AddSystem(FirstSystemID + n, Name, 1, 1, -1, Security,
                                           Constellation, Region, x, z, 0);
    }
    static void Link(TSystem* a, TSystem* b)
    {
        a->AddJump(b);
        b->AddJump(a);
    }
    // The whole map, 2000 map units a pixel; markers are single pixels.
    void FullView()
    {
        Galaxy.View().ViewRect = TIntRect{0, 0, 1000000, 1000000};
        Galaxy.Redraw();
    }
    // A close view of s, 25999 map units across: markers are discs of
    // e = 10 pixels.
    void CloseUp(const TSystem* s)
    {
        Galaxy.View().SetViewRect(
            TIntRect{s->MapX - 12999, s->MapY - 12999, s->MapX + 13000, s->MapY + 13000});
    }
    QPoint At(const TSystem* s) const
    {
        return {Galaxy.View().ScreenX(s->MapX), Galaxy.View().ScreenY(s->MapY)};
    }
    const QImage& Image() const { return Surface.Buffer; }
    TColor Pixel(int x, int y) const { return FromQColor(Surface.Buffer.pixelColor(x, y)); }
    TColor Pixel(QPoint p) const { return Pixel(p.x(), p.y()); }
    // The route from start to finish; RoutePath holds it finish first.
    void SetRoute(std::initializer_list<TSystem*> StartToFinish)
    {
        Galaxy.Router().RoutePath.Clear();
        for (TSystem* s : StartToFinish)
            Galaxy.Router().RoutePath.Insert(0, s->Name, s);
    }
};
