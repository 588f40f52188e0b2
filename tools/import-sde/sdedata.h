#pragma once
// What the importer takes from the static data export: one record per row of
// map.db, already in the database's conventions (Z negated, service bits).
#include <optional>
#include <string>
#include <vector>

struct TSdeRegion {
    int RegionID = 0;
    std::string Name;
    double X = 0, Y = 0, Z = 0;
    std::optional<int> FactionID;
    int Color = 0; // 0x00BBGGRR
};

struct TSdeConstellation {
    int ConstellationID = 0;
    int RegionID = 0;
    std::string Name;
    double X = 0, Y = 0, Z = 0;
    std::optional<int> FactionID;
};

struct TSdeSystem {
    int SolarSystemID = 0;
    int ConstellationID = 0;
    int RegionID = 0;
    std::string Name;
    double X = 0, Y = 0, Z = 0;
    double Security = 0;
    double Luminosity = 0;
    std::optional<int> FactionID;
};

struct TSdeJump {
    int FromSolarSystemID = 0;
    int ToSolarSystemID = 0;
};

struct TSdeStation {
    int StationID = 0;
    std::string Name;
    int OperationID = 0;
    int CorporationID = 0;
    int SolarSystemID = 0;
};

struct TSdeAgent {
    int AgentID = 0;
    std::string Name;
    int Level = 0;
    int StationID = 0;
    int CorporationID = 0;
    int DivisionID = 0;
};

// Factions, corporations, divisions and station services: an id and an English name.
struct TSdeNamed {
    int ID = 0;
    std::string Name;
};

struct TSdePair {
    int First = 0;
    int Second = 0;
};

struct TSdeImplant {
    int ImplantID = 0;
    std::string Name;
    std::string Attribute;
    int Bonus = 0;
};

struct TSdeData {
    std::vector<TSdeRegion> Regions;
    std::vector<TSdeConstellation> Constellations;
    std::vector<TSdeSystem> Systems;
    std::vector<TSdeJump> Jumps;
    std::vector<TSdeStation> Stations;
    std::vector<TSdeAgent> Agents;
    std::vector<TSdeNamed> Corporations;
    std::vector<TSdePair> FactionCorporations; // (factionID, corporationID)
    std::vector<TSdeNamed> Factions;
    std::vector<TSdeNamed> Divisions;
    std::vector<TSdeNamed> Services;         // ID is the service's bit
    std::vector<TSdePair> OperationServices; // (operationID, service bit)
    std::vector<TSdeImplant> Implants;
    std::vector<std::string> Warnings;
};
