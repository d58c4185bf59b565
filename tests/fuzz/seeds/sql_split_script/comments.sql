/*!40101 SET NAMES utf8mb4 */;
/*M!100100 SET @a=1 */;
/* plain */ SELECT 2 -- c
;
# h
SELECT 3