-- Quendra's five tables. SQL dialect 1: DATE holds the date and the time of day.
-- The database is created with default character set UTF8.
--
-- What a current database holds. A database made by an earlier version lacks some of the indexes
-- and the collation at the end: the program adds each one missing when it starts (or
-- `quendra-createdb --upgrade` does), so these are only ever added, each named, never changed.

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

-- Rentals only grow, so every statement a desk runs in a day reads them through an index.
-- The next rental's key is the greatest plus one, and Firebird reads MAX only from a descending
-- index; it also serves the rentals newest first.
CREATE DESCENDING INDEX IX_KOLCSONZES_KIND_DESC ON KOLCSONZES (KIND);
-- The rentals still out, in key order (the overdue report) or sorted by due time (the films-out
-- list): the few rentals out, never the years of returned ones.
CREATE INDEX IX_KOLCSONZES_VISSZAHOZVA_KIND ON KOLCSONZES (VISSZAHOZVA, KIND);

-- Texts sorted by a column's title follow the Hungarian alphabet (Á after A, Cs after C, Ő after Ö).
CREATE COLLATION HUNGARIAN FOR UTF8 FROM UNICODE 'LOCALE=hu_HU';
