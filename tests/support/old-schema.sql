-- The schema as the first versions of Quendra made it, before the everyday statements' indexes
-- and the Hungarian collation: the tests make an "old" database from it to upgrade. Kept as it was.

-- Quendra's five tables. SQL dialect 1: DATE holds the date and the time of day.
-- The database is created with default character set UTF8.

CREATE TABLE FKATEGORIA (
  FKATIND  INTEGER NOT NULL,
  FKLEIR   VARCHAR(100),
  CONSTRAINT PK_FKATEGORIA PRIMARY KEY (FKATIND)
);

CREATE TABLE FILMEK (
  FIND     INTEGER NOT NULL,
  FCIM     VARCHAR(200),
  FEV      INTEGER,
  FKATIND  INTEGER,
  CONSTRAINT PK_FILMEK PRIMARY KEY (FIND)
);

CREATE TABLE TAGOK (
  TIND     INTEGER NOT NULL,
  TVEZNEV  VARCHAR(60),
  TKERNEV  VARCHAR(60),
  TSZULEVE INTEGER,
  TLAKCIM  VARCHAR(200),
  TREGEVE  INTEGER,
  CONSTRAINT PK_TAGOK PRIMARY KEY (TIND)
);

-- The fee is a number of forints; the price window sends it as text and the server converts it.
CREATE TABLE PENZUGY (
  PIND     INTEGER NOT NULL,
  AROSSZEG NUMERIC(9,2),
  ARLEJAR  INTEGER,
  CONSTRAINT PK_PENZUGY PRIMARY KEY (PIND)
);

CREATE TABLE KOLCSONZES (
  KIND        INTEGER NOT NULL,
  TIND        INTEGER NOT NULL,
  FIND        INTEGER NOT NULL,
  PIND        INTEGER NOT NULL,
  KDATUM      DATE,
  KDLEJAR     DATE,
  VISSZAHOZVA DATE,
  CONSTRAINT PK_KOLCSONZES PRIMARY KEY (KIND),
  CONSTRAINT FK_KOLCSONZES_TAGOK FOREIGN KEY (TIND) REFERENCES TAGOK (TIND),
  CONSTRAINT FK_KOLCSONZES_FILMEK FOREIGN KEY (FIND) REFERENCES FILMEK (FIND),
  CONSTRAINT FK_KOLCSONZES_PENZUGY FOREIGN KEY (PIND) REFERENCES PENZUGY (PIND)
);

-- The overdue report and the films-out list look up rentals still out by due time.
CREATE INDEX IX_KOLCSONZES_KDLEJAR ON KOLCSONZES (KDLEJAR);
