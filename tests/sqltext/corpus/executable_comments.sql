/*!40101 SET NAMES utf8mb4 */;
/*M!100100 SET @maria_only = 1 */;
/*!99999 SELECT 'from the future' */;
/*! SET @no_version = 1 */;
/* a plain comment alone is no statement */;
-- neither is this
;
SELECT 1 /*!50000 + 1 */ AS two;
/*!40101 SET @a = 1; SET @b = 2 */;
SELECT 'end';
