-- note; here
SELECT 5--1; # x;
SELECT /* a; b */ 1;
/*!40101 SET NAMES utf8 */;
-- trailing